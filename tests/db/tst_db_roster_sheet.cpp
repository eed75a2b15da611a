#include "support/circulation_rows.h"
#include "support/student_rows.h"
#include "support/temp_database.h"

#include <QTest>

class TstDbRosterSheet : public QObject {
    Q_OBJECT
private slots:
    // A returning graduate is looked for among the archived records of the row's own unit whose
    // number is exactly the row's with either retirement ending.
    void retired_records_of_a_number_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("durum");
        QTest::addColumn<bool>("found");
        QTest::newRow("graduation's ending") << "5-MEZUN3"
                                             << "Lise"
                                             << "Arsiv" << true;
        QTest::newRow("class-list ending") << "5-MEZUN-3"
                                           << "Lise"
                                           << "Arsiv" << true;
        QTest::newRow("a longer number") << "55-MEZUN3"
                                         << "Lise"
                                         << "Arsiv" << false;
        QTest::newRow("another unit") << "5-MEZUN3"
                                      << "Ortaokul"
                                      << "Arsiv" << false;
        QTest::newRow("an active record") << "5-MEZUN3"
                                          << "Lise"
                                          << "Aktif" << false;
        QTest::newRow("the plain number") << "5"
                                          << "Lise"
                                          << "Arsiv" << false;
    }
    void retired_records_of_a_number() {
        QFETCH(QString, stored);
        QFETCH(QString, unit);
        QFETCH(QString, durum);
        QFETCH(bool, found);
        test::TempDatabase temp;
        auto db = temp.open();
        test::add_student(*db, {.okul_no = stored, .okul_birimi = unit, .durum = durum});
        const QStringList expected{QStringLiteral("1|") + stored + QStringLiteral("|Ada|Kaya|<null>")};
        QCOMPARE(test::render(db->find_retired_students(QStringLiteral("Lise"), QStringLiteral("5"))),
                 found ? expected : QStringList());
    }
};

QTEST_GUILESS_MAIN(TstDbRosterSheet)
#include "tst_db_roster_sheet.moc"
