/*
 * Checks how the roster register marks the students it has to keep, with one data row for each
 * case of loan and debt. Every run opens a new database, adds one student, blanks his stored
 * state, adds a copy and a loan if the case asks for one, and reads the register back through the
 * manager.
 */
#include "support/circulation_rows.h"
#include "support/raw_sql.h"
#include "support/student_rows.h"
#include "support/temp_database.h"

#include <QTest>

class TstDbRosterSheet : public QObject {
    Q_OBJECT
private slots:
    // A student the roster must leave as he is: one holding a copy (a loan not yet returned) or
    // owing more than nothing. An empty stored state reads as active.
    void the_register_says_who_must_stay_data() {
        QTest::addColumn<QString>("loan");
        QTest::addColumn<QVariant>("debt");
        QTest::addColumn<bool>("korunan");
        QTest::newRow("no loan, no debt") << "" << QVariant(0.0) << false;
        QTest::newRow("a copy on loan") << "open" << QVariant(0.0) << true;
        QTest::newRow("a returned copy") << "returned" << QVariant(0.0) << false;
        QTest::newRow("a small debt") << "" << QVariant(0.5) << true;
        // A null debt has to count as nothing owed, not as an unknown that protects the student.
        QTest::newRow("no debt recorded") << "" << QVariant() << false;
    }
    void the_register_says_who_must_stay() {
        QFETCH(QString, loan);
        QFETCH(QVariant, debt);
        QFETCH(bool, korunan);
        test::TempDatabase temp;
        auto db = temp.open();
        const qint64 id = test::add_student(
            *db, {.okul_no = QStringLiteral("5"), .okul_birimi = QStringLiteral("Lise"), .ceza_borcu = debt});
        // Written past the manager to get a null state into the file; the register must still
        // answer Aktif. There is one student, so no condition is needed.
        test::raw_conn(*db).execute(QStringLiteral("UPDATE Ogrenciler SET durum = NULL"));
        test::raw_conn(*db).commit();
        if (!loan.isEmpty()) {
            // An invalid QVariant is stored as null, which is what makes the loan an open one.
            const QVariant returned =
                loan == u"returned" ? QVariant(QStringLiteral("2025-01-10")) : QVariant();
            test::insert(*db, test::CopyRow{QStringLiteral("K1"), QVariant(), QStringLiteral("Kitap")});
            test::insert(*db, test::LoanRow{1, QStringLiteral("K1"), id, QStringLiteral("2025-01-01"),
                                            QStringLiteral("2025-01-15"), returned});
        }
        const QList<RosterSheetStudent> read = db->roster_sheet_register();
        QCOMPARE(read.size(), 1);
        QCOMPARE(read[0].korunan, korunan);
        QCOMPARE(read[0].durum, QStringLiteral("Aktif"));
        QCOMPARE(read[0].okul_no, QStringLiteral("5"));
    }
};

QTEST_GUILESS_MAIN(TstDbRosterSheet)
#include "tst_db_roster_sheet.moc"
