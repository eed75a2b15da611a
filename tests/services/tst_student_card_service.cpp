/*
 * Checks what a student's card shows: a status line with debts, bans and running fines, and the
 * list of open loans with the renewal limit. Each test builds a CardFixture, which freezes the
 * clock, opens a temporary database and stores two students and two loans. Settings and penalties
 * are then written to that database, and a StudentCardService is created on it to read them back.
 * The fixed date is what makes overdue days, and so the fine amounts, predictable.
 */
#include "core/clock.h"
#include "services/student_card_service.h"
#include "support/circulation_rows.h"
#include "support/temp_database.h"

#include <QTest>

using namespace test;

namespace {

// Wednesday.
const QDate today(2025, 3, 5);

// Ayşe (1) holds Nutuk (due today) and Çalıkuşu (due yesterday, lent later); Ali (2) holds nothing.
struct CardFixture {
    // Runs after the members below are initialized, so db is already open here.
    CardFixture() {
        insert(*db, StudentRow{1, QStringLiteral("Ayşe"), QStringLiteral("Kaya"), QStringLiteral("10/A")});
        insert(*db, StudentRow{2, QStringLiteral("Ali"), QStringLiteral("Yılmaz"), QStringLiteral("9/B")});
        insert(*db, CopyRow{QStringLiteral("K1"),
                            QStringLiteral("978-1"),
                            QStringLiteral("Çalıkuşu"),
                            {},
                            {},
                            STATUS_ODUNC_VERILDI});
        insert(*db, CopyRow{QStringLiteral("K2"),
                            QStringLiteral("978-2"),
                            QStringLiteral("Nutuk"),
                            {},
                            {},
                            STATUS_ODUNC_VERILDI});
        // The lower loan id has the later due date, which lets the order of the list show what it
        // is sorted by.
        insert(*db, LoanRow{1, QStringLiteral("K2"), 1, QStringLiteral("2025-02-19"),
                            QStringLiteral("2025-03-05")});
        insert(*db, LoanRow{2, QStringLiteral("K1"), 1, QStringLiteral("2025-02-20"),
                            QStringLiteral("2025-03-04")});
    }
    // The result is dereferenced unchecked, so the id must be one stored by the constructor.
    sql::Row student(qint64 id) { return *db->find_student_by_id(id); }

    // Declaration order matters: the clock is fixed before the database opens, and destruction
    // runs backwards, releasing the database before its temporary storage and the clock.
    core::ScopedClock clock{std::make_shared<core::FixedClock>(QDateTime(today, QTime(10, 0)))};
    TempDatabase temp;
    std::unique_ptr<DatabaseManager> db = temp.open();
};

} // namespace

class TestStudentCardService : public QObject {
    Q_OBJECT

private slots:
    void status_line_data();
    void status_line();
    void active_loans_with_the_card_renewal_limit_data();
    void active_loans_with_the_card_renewal_limit();
};

void TestStudentCardService::status_line_data() {
    QTest::addColumn<qint64>("student");
    QTest::addColumn<qint64>("loan_count");
    QTest::addColumn<QString>("fines");
    QTest::addColumn<double>("debt");
    // An invalid QVariant stands for no ban.
    QTest::addColumn<QVariant>("ban_end");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("has_notes");
    QTest::newRow("no notes") << qint64(2) << qint64(0) << "1" << 0.0 << QVariant()
                              << "'Ali' bilgileri yüklendi. Üzerinde 0 kitap var." << false;
    // Çalıkuşu is overdue here too, but with the switch at "0" its running fine stays out of the
    // line; stored debt and ban still appear.
    QTest::newRow("stored debt and ban, fines off")
        << qint64(1) << qint64(2) << "0" << 5.0 << QVariant("2025-03-10")
        << "'Ayşe' bilgileri yüklendi. Üzerinde 2 kitap var. | Kesinleşmiş Borç: 5.0 TL - Cezalı (Bitiş: "
           "2025-03-10)"
        << true;
    // On 2025-03-05 Çalıkuşu is one day late and Nutuk, due that day, is not late, so the total is
    // 1.0 TL.
    QTest::newRow("running fine of the overdue copy")
        << qint64(1) << qint64(2) << "1" << 0.0 << QVariant()
        << "'Ayşe' bilgileri yüklendi. Üzerinde 2 kitap var. | İade Bekleyen Gecikme Cezası: 1.0 TL" << true;
}

void TestStudentCardService::status_line() {
    QFETCH(qint64, student);
    QFETCH(qint64, loan_count);
    QFETCH(QString, fines);
    QFETCH(double, debt);
    QFETCH(QVariant, ban_end);
    QFETCH(QString, line);
    QFETCH(bool, has_notes);
    CardFixture f;
    QVERIFY(f.db->set_ayar(QStringLiteral("ceza_master_switch"), fines));
    QVERIFY(f.db->update_ogrenci_ceza(student, debt, ban_end));
    // The loan count in the line is the one passed in.
    const StudentCardService::Status status =
        StudentCardService(*f.db).status(f.student(student), loan_count);
    QCOMPARE(status.line, line);
    QCOMPARE(status.has_notes, has_notes);
}

void TestStudentCardService::active_loans_with_the_card_renewal_limit_data() {
    QTest::addColumn<QVariant>("stored_limit"); // invalid: the key is missing
    QTest::addColumn<qint64>("limit");
    QTest::newRow("missing: default") << QVariant() << qint64(1);
    QTest::newRow("digits") << QVariant("3") << qint64(3);
    // Read as renewing reads it: decimal digits of any script.
    QTest::newRow("arabic-indic digit") << QVariant(QStringLiteral("٣")) << qint64(3);
    // A leading blank makes the value unreadable as a number, so the default of 1 applies, not 2.
    QTest::newRow("blank around") << QVariant(QStringLiteral(" 2")) << qint64(1);
}

void TestStudentCardService::active_loans_with_the_card_renewal_limit() {
    QFETCH(QVariant, stored_limit);
    QFETCH(qint64, limit);
    CardFixture f;
    // Skipping the write leaves the key absent, which is a different case from storing an empty
    // value.
    if (stored_limit.isValid())
        QVERIFY(f.db->set_ayar(QStringLiteral("uzatma_limiti"), stored_limit));
    const StudentCardService::ActiveLoans card = StudentCardService(*f.db).active_loans(1);
    // Earliest due date first: loan 2, due on the 4th, precedes loan 1, due on the 5th.
    QCOMPARE(render(card.loans),
             (QStringList{"2|Çalıkuşu|2025-03-04|0|978-1", "1|Nutuk|2025-03-05|0|978-2"}));
    QCOMPARE(card.renewal_limit, limit);
    QVERIFY(StudentCardService(*f.db).active_loans(2).loans.isEmpty());
}

QTEST_GUILESS_MAIN(TestStudentCardService)
#include "tst_student_card_service.moc"
