/*
 * Holds the side menu as one table in which each row pairs its text with a stack page or an
 * action, and some rows add a callback that gets the window to work on.
 */
#include "app/shell/menu_rows.h"

#include "app/shell/ana_pencere.h"

const QList<MenuRow>& menu_rows() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The order matters: ui_kisitlamalarini_uygula matches a row to its menu item by index.
    static const QList<MenuRow> rows{
        {QStringLiteral("🏠 Anasayfa (Dashboard)"), StackPage::dashboard},
        {QStringLiteral("📚 Kitap İşlemleri"), StackPage::books},
        {QStringLiteral("👥 Öğrenci İşlemleri"), StackPage::students},
        {QStringLiteral("🔄 Ödünç / İade"), StackPage::loans},
        {QStringLiteral("📊 İstatistik Metrikleri"), StackPage::reports},
        {QStringLiteral("📥 Toplu İşlemler"), StackPage::bulk_ops, true},
        {QStringLiteral("💬 WhatsApp"), MenuAction::parent_reminders, false,
         [](AnaPencere& window) {
             window.open_parent_reminders();
         }},
        {QStringLiteral("⚙️ Ayarlar"), StackPage::settings, true},
        {QStringLiteral("🏆 Liderlik Tablosu"), StackPage::leaderboard, false,
         [](AnaPencere& window) {
             window.islem_liderlik_guncelle();
         }},
        {QStringLiteral("📈 Grafiksel Analiz"), StackPage::charts, false,
         // The charts are drawn afresh each time their row is chosen, after the page is shown.
         [](AnaPencere& window) {
             window.grafikleri_ciz();
         }},
    };
    return rows;
}
