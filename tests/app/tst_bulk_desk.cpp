// The bulk-operations page and its desk: the buttons and what they start, the role rule.
#include "app/shell/menu_rows.h"
#include "pages/bulk_ops_tab.h"
#include "window_fixture.h"

#include <QTest>

using test::WindowFixture;

class TestBulkDesk : public QObject {
    Q_OBJECT
private slots:
    void page_gives_its_focus_to_the_class_list_import();
    void maintenance_button_starts_the_maintenance();
    void page_actions_follow_the_administrator_role();
};

void TestBulkDesk::page_gives_its_focus_to_the_class_list_import() {
    WindowFixture f;
    AnaPencere& w = f.build();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.yetki_seviyesi = role::ADMIN;
    w.ui_kisitlamalarini_uygula();
    w.content_area->setCurrentWidget(w.page_toplu);
    w.page_toplu->setFocus();
    QCOMPARE(QApplication::focusWidget(), w.pdf_yukle_buton.data());
}

void TestBulkDesk::maintenance_button_starts_the_maintenance() {
    WindowFixture f;
    AnaPencere& w = f.build();
    w.yetki_seviyesi = role::ADMIN;
    w.ui_kisitlamalarini_uygula();
    f.prompter->answers = {QMessageBox::No};
    QTest::mouseClick(w.db_bakim_buton, Qt::LeftButton);
    QCOMPARE(f.prompter->titles(), QStringList{QStringLiteral("Veritabanı Bakımı")});
}

void TestBulkDesk::page_actions_follow_the_administrator_role() {
    WindowFixture f;
    AnaPencere& w = f.build();
    const int bulk_row = 5;
    QCOMPARE(std::get<StackPage>(menu_rows()[bulk_row].target), StackPage::bulk_ops);
    QVERIFY(!w.db_bakim_buton->isEnabled());

    w.yetki_seviyesi = role::ADMIN;
    w.ui_kisitlamalarini_uygula();
    w.menu_list->setCurrentRow(bulk_row);
    QCOMPARE(w.content_area->currentWidget(), w.page_toplu);
    QVERIFY(w.db_bakim_buton->isEnabled() && w.toplu_sil_tumu_buton->isEnabled());

    // Back in duty mode the page stays on screen, its row hidden and every action disabled:
    // a click reaches no handler.
    w.yetki_seviyesi = role::NOBETCI;
    w.ui_kisitlamalarini_uygula();
    QVERIFY(w.menu_list->item(bulk_row)->isHidden());
    QCOMPARE(w.content_area->currentWidget(), w.page_toplu);
    QVERIFY(!w.db_bakim_buton->isEnabled() && !w.toplu_sil_tumu_buton->isEnabled());
    QVERIFY(!w.toplu_sil_sinif_giris->isEnabled());
    QTest::mouseClick(w.db_bakim_buton, Qt::LeftButton);
    QVERIFY(f.prompter->shown.isEmpty());
}

QTEST_MAIN(TestBulkDesk)
#include "tst_bulk_desk.moc"
