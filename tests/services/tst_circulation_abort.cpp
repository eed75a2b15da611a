#include "core/clock.h"
#include "core/output.h"
#include "services/loan_service.h"
#include "support/circulation_rows.h"
#include "support/raw_sql.h"
#include "support/temp_database.h"

#include <QTest>

using namespace test;

namespace {

// Wednesday; the copy came back two working days late.
const QDate today(2024, 5, 15);
const QString lent_book = QStringLiteral("K3");
const QString abort_text = QStringLiteral("disk dolu");

// What a return or a lost-copy marking may write: the copy, its loan, the borrower's debt and
// points, and the ledger.
const QString written_state = QStringLiteral(
    "SELECT K.durum, I.teslim_tarihi, O.ceza_borcu, O.xp, (SELECT count(*) FROM DisiplinKayitlari) "
    "FROM Kitaplar K JOIN Odunc_Islemleri I ON I.kitap_id = K.kitap_id JOIN Ogrenciler O "
    "ON O.ogrenci_id = I.ogrenci_id WHERE K.kitap_id = 'K3'");

} // namespace

// A full disk or an I/O error part-way through a return or a lost-copy marking makes the engine
// roll the whole transaction back; a trigger raising ROLLBACK does the same here. The operation
// fails with the engine's own error and leaves nothing of itself behind.
class TestCirculationAbort : public QObject {
    Q_OBJECT

    std::unique_ptr<core::ScopedClock> clock_;
    std::unique_ptr<TempDatabase> temp_;
    std::unique_ptr<DatabaseManager> db_;

private slots:
    void init() {
        clock_ = std::make_unique<core::ScopedClock>(
            std::make_shared<core::FixedClock>(QDateTime(today, QTime(10, 0))));
        temp_ = std::make_unique<TempDatabase>();
        db_ = temp_->open();
        QVERIFY(db_->set_ayar(QStringLiteral("ceza_master_switch"), QStringLiteral("1")));
        insert(*db_, StudentRow{1, QStringLiteral("Ali"), QStringLiteral("Yılmaz"), QStringLiteral("9-A")});
        insert(
            *db_,
            CopyRow{
                lent_book, QStringLiteral("978-3"), QStringLiteral("Nutuk"), {}, {}, STATUS_ODUNC_VERILDI});
        insert(*db_, LoanRow{1, lent_book, 1, QStringLiteral("2024-04-29"), QStringLiteral("2024-05-13")});
    }

    void cleanup() {
        db_.reset();
        temp_.reset();
        clock_.reset();
    }

    void aborted_operation_fails_with_the_engines_error_data() {
        QTest::addColumn<bool>("marks_lost");
        QTest::addColumn<QString>("aborted_write");
        // Empty when the operation answers; the engine's error then reaches the desk's handler.
        QTest::addColumn<QString>("answer");
        QTest::newRow("return: the copy's state") << false << "UPDATE OF durum ON Kitaplar"
                                                  << "İade hatası: disk dolu";
        QTest::newRow("return: the ledger row of its fine") << false << "INSERT ON DisiplinKayitlari"
                                                            << "";
        QTest::newRow("return: the reading-game award") << false << "UPDATE OF xp ON Ogrenciler"
                                                        << "";
        QTest::newRow("lost copy: its state") << true << "UPDATE OF durum ON Kitaplar"
                                              << "Durum güncelleme hatası: disk dolu";
        QTest::newRow("lost copy: the ledger row of its charge") << true << "INSERT ON DisiplinKayitlari"
                                                                 << "";
    }

    void aborted_operation_fails_with_the_engines_error() {
        QFETCH(bool, marks_lost);
        QFETCH(QString, aborted_write);
        QFETCH(QString, answer);
        const QStringList before = query(*db_, written_state);
        test::raw_conn(*db_).execute(
            QStringLiteral("CREATE TRIGGER kesinti BEFORE %1 BEGIN SELECT RAISE(ROLLBACK, '%2'); END")
                .arg(aborted_write, abort_text));
        LoanService loans(*db_);
        core::OutputCapture output;

        QString failure;
        try {
            const ServiceResult r =
                marks_lost ? loans.mark_lost(lent_book, true, 25.0) : loans.return_book(lent_book);
            QVERIFY(!r.success);
            QCOMPARE(r.code, result_code::DB_ERROR);
            failure = r.message;
        } catch (const sql::Error& e) {
            failure = e.message();
        }
        QCOMPARE(failure, answer.isEmpty() ? abort_text : answer);
        QCOMPARE(query(*db_, written_state), before);
        QVERIFY(!test::raw_conn(*db_).in_transaction());

        // Once the cause is gone, the same operation goes through.
        test::raw_conn(*db_).execute(QStringLiteral("DROP TRIGGER kesinti"));
        QVERIFY(marks_lost ? loans.mark_lost(lent_book, true, 25.0).success
                           : loans.return_book(lent_book).success);
        QVERIFY(query(*db_, written_state) != before);
    }
};

QTEST_GUILESS_MAIN(TestCirculationAbort)
#include "tst_circulation_abort.moc"
