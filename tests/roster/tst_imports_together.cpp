// The two student imports one after the other on the same pupils: a class list read from a PDF,
// then a workbook of the same school. Written in mixed case by the school office, the names must
// be stored in Turkish capitals by the first and recognised by the second.
#include "class_list_writer.h"
#include "roster/student_sync_service.h"
#include "services/roster_sheet_sync.h"
#include "support/circulation_rows.h"
#include "support/raw_sql.h"
#include "support/temp_database.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// These names hold the letters on which Turkish and plain upper-casing differ: i becomes İ, and ı
// becomes I. The order counts too, since the expected rows are listed in it and the loan below is
// meant for the first pupil.
const QList<test::ClassListStudent> pupils = {
    {QStringLiteral("1004"), QStringLiteral("Nehir"), QStringLiteral("Yıldız")},
    {QStringLiteral("1005"), QStringLiteral("Ali"), QStringLiteral("Işık")},
    {QStringLiteral("1006"), QStringLiteral("ılgın"), QStringLiteral("Çiğdem")}};

// The class is left out and checked by itself at the end, so one expected list serves after both
// imports. With the id order, a pupil stored twice would show up as an extra row.
QStringList register_rows(DatabaseManager& db) {
    return test::query(db, QStringLiteral("SELECT okul_no, okul_birimi, ad, soyad, durum FROM Ogrenciler "
                                          "ORDER BY ogrenci_id"));
}

} // namespace

class TstImportsTogether : public QObject {
    Q_OBJECT
private slots:
    void a_workbook_after_a_class_list_finds_the_same_pupils_data() {
        QTest::addColumn<QString>("sheet_class");
        QTest::newRow("the class written as the list does") << "9/A";
        // The register already holds 9/A by then, so this spelling must be brought to the stored
        // form and not kept as a second class.
        QTest::newRow("the class written another way") << "9-A";
    }
    void a_workbook_after_a_class_list_finds_the_same_pupils() {
        QFETCH(QString, sheet_class);
        QTemporaryDir folder;
        const QString pdf = folder.filePath(QStringLiteral("9A.pdf"));
        test::write_class_list(pdf,
                               {{QStringLiteral("Atatürk Anadolu Lisesi"),
                                 QStringLiteral("9. Sınıf / A Şubesi"), QStringLiteral("9/A"), pupils}},
                               40);
        test::TempDatabase temp;
        auto db = temp.open();

        roster::StudentSyncService class_lists(*db);
        // The preview is built first because applying takes its content from it; can_apply is
        // checked before anything is written.
        const roster::StudentSyncPreview preview = class_lists.preview_files({pdf}, QString());
        QVERIFY(preview.can_apply);
        QVERIFY(class_lists.apply_preview(preview).success);
        // Plain upper-casing would give NEHIR and ALI here, and the comparison would fail.
        const QStringList stored = {"1004|Lise|NEHİR|YILDIZ|Aktif", "1005|Lise|ALİ|IŞIK|Aktif",
                                    "1006|Lise|ILGIN|ÇİĞDEM|Aktif"};
        QCOMPARE(register_rows(*db), stored);

        // Nehir borrows a book; the office's workbook spells every name its own way.
        test::insert(*db, test::CopyRow{QStringLiteral("K1"), QVariant(), QStringLiteral("Kitap")});
        test::insert(*db, test::LoanRow{1, QStringLiteral("K1"), 1, QStringLiteral("2026-12-01"),
                                        QStringLiteral("2026-12-15")});
        services::RosterSheetSync sheet(*db);
        const services::RosterSheetPlan plan = sheet.plan({{"1004", "NEHIR", "YILDIZ", sheet_class, {}},
                                                           {"1005", "ali", "ışık", sheet_class, {}},
                                                           {"1006", "Ilgın", "Çiğdem", sheet_class, {}}},
                                                          std::nullopt);
        QCOMPARE(plan.count(services::RosterRowAction::update), 3);
        // The workbook names all three stored pupils, so nobody may be left over on either of
        // these lists.
        QVERIFY(plan.retired.isEmpty());
        QVERIFY(plan.to_archive.isEmpty());
        QVERIFY(sheet.apply(plan, QStringLiteral("Excel")).success);
        // The names must come through the second import unchanged: had the sheet's spelling been
        // written, NEHİR would now read NEHIR.
        QCOMPARE(register_rows(*db), stored);
        // DISTINCT gives one row only if the three pupils share one class text, so a single 9-A
        // left behind would fail here.
        QCOMPARE(test::query(*db, QStringLiteral("SELECT DISTINCT sinif FROM Ogrenciler")),
                 QStringList{"9/A"});
    }
};

// Drawing the PDF needs fonts, and so the GUI application that this macro sets up.
QTEST_MAIN(TstImportsTogether)
#include "tst_imports_together.moc"
