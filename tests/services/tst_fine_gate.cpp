/*
 * Puts one question to the fine gate per data row and compares success, code and message. Each
 * case fixes the clock on 5 March 2025, fills a fresh database with two students and one overdue
 * loan, and writes the switch, debt and ban end from the row before asking. Together the rows pin
 * the order of the decisions: the switch first, then the student, then what is owed. Silent calls
 * are turned away when nothing is owed, while manual ones pass.
 */
#include "core/clock.h"
#include "services/fine_gate.h"
#include "support/circulation_rows.h"
#include "support/temp_database.h"

#include <QTest>

using namespace test;

namespace {

// Wednesday.
const QDate today(2025, 3, 5);

// These texts are compared in full, so a change of wording, or of the line break in the question,
// fails the rows that use them.
const QString fines_off_text = QStringLiteral("Disiplin ve Ceza sistemi şu anda ayarlardan kapalıdır.");
const QString not_found_text = QStringLiteral("Öğrenci aktif değil veya sistemde bulunamadı.");
const QString overdue_question =
    QStringLiteral("Öğrencinin henüz iade etmediği gecikmiş kitabı var.\n"
                   "Disiplin işlemlerini iade almadan önce mi yapmak istiyorsunuz?");

} // namespace

class TestFineGate : public QObject {
    Q_OBJECT

private slots:
    void decides_in_order_data();
    void decides_in_order();
};

void TestFineGate::decides_in_order_data() {
    QTest::addColumn<QString>("fines");
    QTest::addColumn<bool>("manual");
    QTest::addColumn<qint64>("student");
    QTest::addColumn<double>("debt");
    QTest::addColumn<QVariant>("ban_end");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    // Ali (2) holds nothing; Ayşe (1) holds a copy due yesterday, a running fine while fines are on.
    QTest::newRow("off, silent") << "0" << false << qint64(2) << 5.0 << QVariant() << false << "fines_off"
                                 << fines_off_text;
    // Student 1 has both a debt and an overdue copy here, and the switch still wins over them.
    QTest::newRow("off, manual") << "0" << true << qint64(1) << 5.0 << QVariant() << false << "fines_off"
                                 << fines_off_text;
    // The leading blank must not count as on. A number conversion that skips blanks, as
    // QString::toInt does, would read this as 1.
    QTest::newRow("off unless exactly 1")
        << " 1" << true << qint64(1) << 0.0 << QVariant() << false << "fines_off" << fines_off_text;
    QTest::newRow("no such student, silent")
        << "1" << false << qint64(99) << 0.0 << QVariant() << false << "student_not_found" << not_found_text;
    QTest::newRow("no such student, manual")
        << "1" << true << qint64(99) << 0.0 << QVariant() << false << "student_not_found" << not_found_text;
    QTest::newRow("silent, nothing owed")
        << "1" << false << qint64(2) << 0.0 << QVariant() << false << "nothing_to_settle"
        << "";
    QTest::newRow("silent, debt") << "1" << false << qint64(2) << 5.0 << QVariant() << true << "ok"
                                  << "";
    QTest::newRow("silent, ban after today")
        << "1" << false << qint64(2) << 0.0 << QVariant("2025-03-06") << true << "ok"
        << "";
    // A ban counts only while its end lies after today: 2025-03-06 in the row above is still
    // running, 2025-03-05 is over.
    QTest::newRow("silent, ban ends today")
        << "1" << false << qint64(2) << 0.0 << QVariant("2025-03-05") << false << "nothing_to_settle"
        << "";
    // The stored debt is 0, so the copy that was due on 4 March is the only thing that lets this
    // call through.
    QTest::newRow("silent, running fine") << "1" << false << qint64(1) << 0.0 << QVariant() << true << "ok"
                                          << "";
    QTest::newRow("manual, nothing owed") << "1" << true << qint64(2) << 0.0 << QVariant() << true << "ok"
                                          << "";
    QTest::newRow("manual, settled debt only")
        << "1" << true << qint64(2) << 5.0 << QVariant() << true << "ok"
        << "";
    // Success is true although a question is still open, so a caller has to look at the code as
    // well before going on.
    QTest::newRow("manual, overdue copy out")
        << "1" << true << qint64(1) << 0.0 << QVariant() << true << "confirm_required" << overdue_question;
}

void TestFineGate::decides_in_order() {
    QFETCH(QString, fines);
    QFETCH(bool, manual);
    QFETCH(qint64, student);
    QFETCH(double, debt);
    QFETCH(QVariant, ban_end);
    QFETCH(bool, success);
    QFETCH(QString, code);
    QFETCH(QString, message);
    // Held until the test ends, so the loan is one day late and the ban dates fall on either side
    // of the limit whatever day the test is run.
    const core::ScopedClock clock(std::make_shared<core::FixedClock>(QDateTime(today, QTime(10, 0))));
    TempDatabase temp;
    const auto db = temp.open();
    insert(*db, StudentRow{1, QStringLiteral("Ayşe"), QStringLiteral("Kaya"), QStringLiteral("10/A")});
    insert(*db, StudentRow{2, QStringLiteral("Ali"), QStringLiteral("Yılmaz"), QStringLiteral("9/B")});
    insert(*db, CopyRow{QStringLiteral("K1"),
                        QStringLiteral("978-1"),
                        QStringLiteral("Çalıkuşu"),
                        {},
                        {},
                        STATUS_ODUNC_VERILDI});
    insert(*db,
           LoanRow{1, QStringLiteral("K1"), 1, QStringLiteral("2025-02-18"), QStringLiteral("2025-03-04")});
    QVERIFY(db->set_ayar(QStringLiteral("ceza_master_switch"), fines));
    // The rows for student 99 pass through here as well, so they rely on this call returning true
    // when no student has the id.
    QVERIFY(db->update_ogrenci_ceza(student, debt, ban_end));

    const ServiceResult r = FineGate(*db).check(student, manual);
    QCOMPARE(r.success, success);
    QCOMPARE(r.code, code);
    QCOMPARE(r.message, message);
}

QTEST_GUILESS_MAIN(TestFineGate)
#include "tst_fine_gate.moc"
