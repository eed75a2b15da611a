// The home page's refresh, the cash-box reset and where its quick actions lead.
#include "app/dashboard/feedback_dialog.h"
#include "app/shell/ana_pencere.h"
#include "app/shell/prompter.h"
#include "core/app_error.h"
#include "core/output.h"
#include "core/py_text.h"
#include "db/database_manager.h"
#include "rules/date_text.h"

namespace {

// Amounts on the card: one decimal, ties to even on the exact binary value, never the locale.
QString one_decimal(double amount) {
    // A tie such as 0.25 comes out as "0.2", while 0.35, stored slightly below its decimal value,
    // comes out as "0.3".
    return core::py_format_fixed(amount, 1);
}

// Returns HTML, so the label has to be in rich text mode. A balance of 120 with 4.5 pending shows
// "120.0" in large type and "(+4.5 Bekleyen)" in small type beneath it.
QString cash_card_text(double balance, double pending) {
    return QStringLiteral("<div style='line-height:1.0;'><span style='font-size:28pt;'>") +
           one_decimal(balance) + QStringLiteral("</span><br><span style='font-size:14pt;'>(+") +
           one_decimal(pending) + QStringLiteral(" Bekleyen)</span></div>");
}

// A stored day as the table shows it (07.03.2024); any other text is shown as it is, and the
// failure is logged.
QString shown_date(const QString& stored) {
    // Catching here keeps one unreadable date from ending the whole refresh: the exception would
    // otherwise reach the handler in islem_dashboard_guncelle and leave the remaining rows
    // unfilled.
    try {
        return services::read_date_or_raise(stored, services::ISO_DATE_FORMAT)
            .toString(QStringLiteral("dd.MM.yyyy"));
    } catch (const std::exception& e) {
        core::log_ignored_error(e);
        return stored;
    }
}

// A column's text; a missing column gives the fallback, a null an empty cell.
QString text_of(const sql::Row& row, const QString& name, const QString& fallback = QString()) {
    // The fallback stands in for an absent column only; a column that is present but null goes on
    // to the test below and yields empty text.
    if (!row.has_column(name))
        return fallback;
    const QVariant& value = row[name];
    return core::is_none(value) ? QString() : core::py_str(value);
}

// The row must already exist, because QTableWidget ignores an item set outside its row count. The
// table takes ownership of each item passed to setItem.
void fill_recent_row(QTableWidget& table, int row_index, const sql::Row& row) {
    // One text serves both the last cell and its colour. A row without the column therefore reads
    // "Ödünç Verildi" and is coloured orange.
    const QString state = text_of(row, QStringLiteral("durum"), QStringLiteral("Ödünç Verildi"));
    // The second column is read first, as an argument, but its text is used only when the row has
    // no "tarih" column.
    const QString day = text_of(row, QStringLiteral("tarih"), text_of(row, QStringLiteral("alis_tarihi")));
    table.setItem(row_index, 0, new QTableWidgetItem(text_of(row, QStringLiteral("kitap_adi"))));
    table.setItem(row_index, 1,
                  new QTableWidgetItem(text_of(row, QStringLiteral("ad")) + u' ' +
                                       text_of(row, QStringLiteral("soyad"))));
    table.setItem(row_index, 2, new QTableWidgetItem(text_of(row, QStringLiteral("sinif"))));
    table.setItem(row_index, 3, new QTableWidgetItem(shown_date(day)));
    auto* state_item = new QTableWidgetItem(state);
    // Returns green, loans orange; the match is exact, as the stored state texts are.
    state_item->setForeground(
        QBrush(QColor(state.contains(u"İade") ? QStringLiteral("green") : QStringLiteral("orange"))));
    table.setItem(row_index, 4, state_item);
}

} // namespace

// Runs as one guarded sequence: counters, cash card, screen reader texts, then the table. An
// exception is printed and not passed on; what was set before it keeps the new values and the rest
// keeps the old ones.
void AnaPencere::islem_dashboard_guncelle() {
    try {
        const DatabaseManager::DashboardStats stats = db.get_dashboard_stats();
        // Each count is turned into text once, so the number on a card and the number in its
        // accessible name cannot differ.
        const QString kitap = QString::number(stats.toplam_kitap);
        const QString ogrenci = QString::number(stats.toplam_ogrenci);
        const QString geciken = QString::number(stats.geciken_kitaplar);
        const QString odunc = QString::number(stats.oduncte_olan);
        const QString bugun = QString::number(stats.bugun_iade);
        lbl_dash_kitap->setText(kitap);
        lbl_dash_ogrenci->setText(ogrenci);
        lbl_dash_geciken->setText(geciken);
        lbl_dash_odunc->setText(odunc);
        lbl_dash_bugun->setText(bugun);
        // This name belongs to the number label itself; the loop further down names the card
        // around it.
        lbl_dash_bugun->setAccessibleName(QStringLiteral("Bugün İade Edilecek Kitap Sayısı ") + bugun);

        const auto [balance, fixed_pending] = db.get_toplam_kasa_ozeti();
        // Pending money is the fixed part plus the live part: 10 fixed and 4.5 live show as 14.5.
        const double pending = fixed_pending + db.get_toplam_canli_kasa_bekleyen();
        const bool rich = pending > 0;
        // The format is set on every refresh, so a card that once showed HTML goes back to
        // AutoText when nothing is pending. A balance of 50 then reads just "50.0".
        lbl_dash_kasa->setTextFormat(rich ? Qt::RichText : Qt::AutoText);
        lbl_dash_kasa->setText(rich ? cash_card_text(balance, pending) : one_decimal(balance));
        // The accessible texts go on the widget that holds the label, so every dashboard label
        // used this way must have a parent.
        QWidget* cash_card = lbl_dash_kasa->parentWidget();
        // The spoken amount skips the one-decimal rounding of the card: a balance of 12.25 is
        // shown as 12.2 but announced as 12.25.
        cash_card->setAccessibleName(QStringLiteral("Kasa Bütçesi: ") + core::py_float_repr(balance) +
                                     QStringLiteral(" Lira"));
        cash_card->setAccessibleDescription(
            QStringLiteral("Kasada ") + core::py_float_repr(balance) +
            QStringLiteral(" TL var. Bekleyen kesinleşmiş ve potansiyel alacak toplamı: ") +
            core::py_float_repr(pending) + QStringLiteral(" TL."));

        // The entries hold the finished sentences with the current counts, which is why the array
        // is built anew on each refresh.
        const struct {
            QLabel* label;
            QString name;
            QString description;
        } counter_cards[] = {
            {lbl_dash_kitap, QStringLiteral("Toplam Kitap: ") + kitap,
             QStringLiteral("Kütüphanede toplam ") + kitap + QStringLiteral(" kitap var.")},
            {lbl_dash_ogrenci, QStringLiteral("Toplam Öğrenci: ") + ogrenci,
             QStringLiteral("Kayıtlı toplam ") + ogrenci + QStringLiteral(" öğrenci var.")},
            {lbl_dash_geciken, QStringLiteral("Geciken Kitaplar: ") + geciken,
             QStringLiteral("Teslim tarihi geçmiş ") + geciken + QStringLiteral(" kitap var.")},
            {lbl_dash_odunc, QStringLiteral("Ödünçtekiler: ") + odunc,
             QStringLiteral("Şu anda ödünçte ") + odunc + QStringLiteral(" kitap var.")},
            {lbl_dash_bugun, QStringLiteral("Bugün İade: ") + bugun,
             QStringLiteral("Bugün iade tarihi olan ") + bugun + QStringLiteral(" kitap var.")},
        };
        for (const auto& card : counter_cards) {
            card.label->parentWidget()->setAccessibleName(card.name);
            card.label->parentWidget()->setAccessibleDescription(card.description);
        }

        const sql::Rows recent = db.get_recent_transactions();
        // Going through zero rows deletes the old items, so no cell of an earlier refresh can
        // remain; the second call creates the empty rows that fill_recent_row needs.
        table_son_hareketler->setRowCount(0);
        table_son_hareketler->setRowCount(static_cast<int>(recent.size()));
        for (int i = 0; i < static_cast<int>(recent.size()); ++i)
            fill_recent_row(*table_son_hareketler, i, recent[i]);
    } catch (const std::exception& e) {
        core::print_line(QStringLiteral("Dashboard güncelleme hatası: ") + core::error_text(e));
    }
}

void AnaPencere::islem_butceyi_sifirla() {
    // "No" is the default button, so pressing Enter by reflex does not reset the cash box.
    const auto answer = prompter().question(
        this, QStringLiteral("Bütçeyi Kitaba Dönüştür"),
        QStringLiteral("Kasada biriken parayı kitaba dönüştürdünüz (sıfırla). Emin misiniz?"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    // On failure the cards are left as they are and only the error notice appears.
    if (!db.butceyi_kitaba_donustur()) {
        bildirim_goster(QStringLiteral("Bütçe sıfırlanırken hata oluştu."), notice_kind::HATA);
        return;
    }
    bildirim_goster(QStringLiteral("Bütçe sıfırlandı ve kitaba dönüştürüldü."), notice_kind::BASARI);
    // The cards are read again from the database, so the cash card shows the stored balance after
    // the reset.
    islem_dashboard_guncelle();
}

QWidget* AnaPencere::quick_action_field(QuickAction action) {
    // There is no default label, which lets compilers warn about an enumerator that is not handled
    // here. A new book, like any unlisted value, ends at the ISBN field below.
    switch (action) {
    case QuickAction::lend:
        return odunc_ogrenci_no_giris;
    case QuickAction::take_back:
        return odunc_kitap_id_giris;
    case QuickAction::new_book:
        break;
    }
    return isbn_giris;
}

void AnaPencere::open_feedback_dialog(QWidget* parent) {
    // The dialog lives on the stack and is destroyed when this function returns, so nothing may
    // keep a pointer to it afterwards.
    FeedbackDialog dialog(parent);
    prompter().exec(dialog);
}
