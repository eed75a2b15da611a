/*
 * Builds the lend-and-return form row by row and wires its controls to the host's handlers. The
 * four build steps create the widgets, store them in the host's pointers and add them to the form
 * in screen order. The connections and the focus proxy come last because they need the fields to
 * exist. The host's shared state is read during construction for the due date, so its database and
 * loan length must be ready before the page is made.
 */
#include "pages/loans_tab.h"

#include "core/clock.h"
#include "core/text_rules.h"
#include "db/database_manager.h"
#include "pages/hosts/loans_page_host.h"
#include "pages/page_widgets.h"
#include "rules/library_calendar_policy.h"

#include <QFormLayout>
#include <QHBoxLayout>

LoansTab::LoansTab(LoansPageHost* main_window) : QWidget(nullptr), main(main_window) {
    auto* form = new QFormLayout;
    // Puts each label on a line above its field instead of beside it.
    form->setRowWrapPolicy(QFormLayout::WrapAllRows);

    auto* heading = new QLabel(QStringLiteral("--- ÖDÜNÇ VERME VE İADE İŞLEMLERİ ---"));
    heading->setAccessibleName(QStringLiteral("Ödünç ve İade İşlemleri Bölümü"));
    form->addRow(heading);

    // The order of these calls is the order of the rows on screen, and all the widgets used
    // further down come from them.
    _build_student_row(form);
    _build_copy_row(form);
    _build_due_date_row(form);
    _build_buttons(form);

    // Enter in the student field only moves on; Enter in the copy field lends or returns.
    connect(main->odunc_kitap_id_giris, &QLineEdit::returnPressed, this,
            [this] { main->islem_akilli_enter(); });
    // The copy field is the context here, so the connection ends with that field and the lambda
    // cannot run on an emptied pointer.
    connect(main->odunc_ogrenci_no_giris, &QLineEdit::returnPressed, main->odunc_kitap_id_giris,
            [this] { main->odunc_kitap_id_giris->setFocus(); });

    // Giving the page the focus puts the cursor in the student number, ready for typing or a scan.
    setFocusProxy(main->odunc_ogrenci_no_giris);
    // The form had no parent until now; this call makes the page the parent of the widgets added
    // above.
    setLayout(form);
}

void LoansTab::_build_student_row(QFormLayout* form) {
    main->odunc_ogrenci_no_etiket = new QLabel(QStringLiteral("Öğrenci No (Barkod):"));
    main->odunc_ogrenci_no_giris = new QLineEdit;
    main->odunc_ogrenci_no_giris->setPlaceholderText(QStringLiteral("Numara yazın veya barkod okutun"));
    main->odunc_ogrenci_no_giris->setAccessibleName(QStringLiteral("Öğrenci Numarası Giriş Alanı"));
    // The form sets a buddy itself only for labels it makes from a text; this label is a ready
    // widget, so the link to its field is made by hand. The other rows do the same.
    main->odunc_ogrenci_no_etiket->setBuddy(main->odunc_ogrenci_no_giris);

    // The page only creates and publishes this box; no code here reads whether it is ticked.
    main->chk_ogrenci_kilit = new QCheckBox(QStringLiteral("🔒 Öğrenciyi Kilitle (Seri Ödünç)"));
    main->chk_ogrenci_kilit->setToolTip(
        QStringLiteral("İşaretlenirse, ödünç verme işleminden sonra öğrenci numarası silinmez.\n"
                       "Böylece aynı öğrenciye peş peşe kitap verebilirsiniz."));
    main->chk_ogrenci_kilit->setStyleSheet(QStringLiteral("font-weight: bold; color: #d63384;"));

    // The field and the lock box share one layout, so the form treats them as a single row under
    // the student label.
    auto* row = new QHBoxLayout;
    row->addWidget(main->odunc_ogrenci_no_giris);
    row->addWidget(main->chk_ogrenci_kilit);
    form->addRow(main->odunc_ogrenci_no_etiket, row);
}

void LoansTab::_build_copy_row(QFormLayout* form) {
    main->odunc_kitap_id_etiket = new QLabel(QStringLiteral("Kitap ID (Barkod):"));
    main->odunc_kitap_id_giris = new QLineEdit;
    main->odunc_kitap_id_giris->setPlaceholderText(QStringLiteral("Kitap barkodunu okutun"));
    main->odunc_kitap_id_giris->setAccessibleName(QStringLiteral("Kitap Barkodu Giriş Alanı"));
    main->odunc_kitap_id_etiket->setBuddy(main->odunc_kitap_id_giris);
    form->addRow(main->odunc_kitap_id_etiket, main->odunc_kitap_id_giris);
}

void LoansTab::_build_due_date_row(QFormLayout* form) {
    main->son_tarih_etiket = new QLabel(QStringLiteral("Son Teslim Tarihi:"));
    // Worked out once, when the page is built, from the host's database, today's date and its loan
    // length, which is 15 days unless the host has changed it. A later change of settings does not
    // reach the field through this page.
    const QDate due = services::preset_due_date(main->db, core::clock().today(), main->varsayilan_odunc_gunu);
    // The date is set before dateChanged is connected: the preset announces nothing.
    main->son_tarih_giris = new QDateEdit(due);
    // Blocks typing and stepping by the user only; code can still call setDate, and the handler
    // connected below then runs.
    main->son_tarih_giris->setReadOnly(true);
    main->son_tarih_giris->setCalendarPopup(false);
    main->son_tarih_giris->setToolTip(
        QStringLiteral("Teslim tarihi ayarlardaki süreye göre otomatik hesaplanır. Elle değiştirilemez."));
    main->son_tarih_giris->setStyleSheet(
        QStringLiteral("background-color: #f8f9fa; color: #333; font-weight: bold;"));
    main->son_tarih_giris->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    main->son_tarih_giris->setAccessibleName(QStringLiteral("Son Teslim Tarihi Seçimi"));
    main->son_tarih_etiket->setBuddy(main->son_tarih_giris);
    // Fires only when the date really changes; setting the same date again calls nothing.
    connect(main->son_tarih_giris, &QDateEdit::dateChanged, this,
            [this](const QDate& new_date) { main->guncelle_tarih_aciklamasi(new_date); });
    form->addRow(main->son_tarih_etiket, main->son_tarih_giris);
}

void LoansTab::_build_buttons(QFormLayout* form) {
    main->odunc_ver_buton = page_widgets::button(
        QStringLiteral("ÖDÜNÇ VER (Alt+V)"), QStringLiteral("Ödünç Ver"),
        QStringLiteral("background-color: #28a745; color: white; font-weight: bold; padding: 10px;"));
    // The key named in the button's text is plain wording; this line is what makes it work. A
    // change of key has to be made in both places, and likewise for the return button.
    main->odunc_ver_buton->setShortcut(QKeySequence(QStringLiteral("Alt+V")));
    main->odunc_ver_buton->setAccessibleDescription(QStringLiteral(
        "Girilen bilgilere göre kitabı ödünç verir. Sonuç ekranın altındaki durum çubuğunda okunur."));
    connect(main->odunc_ver_buton, &QPushButton::clicked, this, [this] { main->islem_odunc_ver(); });
    form->addRow(main->odunc_ver_buton);

    main->iade_al_buton = page_widgets::button(
        QStringLiteral("İADE AL (Alt+I)"), QStringLiteral("İade Al"),
        QStringLiteral("background-color: #dc3545; color: white; font-weight: bold; padding: 10px;"));
    main->iade_al_buton->setShortcut(QKeySequence(QStringLiteral("Alt+I")));
    main->iade_al_buton->setAccessibleDescription(
        QStringLiteral("Sadece Kitap ID ile iade alır. Sonuç ekranın altındaki durum çubuğunda okunur."));
    connect(main->iade_al_buton, &QPushButton::clicked, this, [this] { main->islem_iade_al(); });

    // Marking a copy lost is the catalogue desk's operation; this button hands it the copy typed
    // here.
    main->kayip_bildir_buton = page_widgets::button(
        QStringLiteral("KAYIP BİLDİR"),
        QStringLiteral("Okutulan kitabı kayıp olarak işaretle ve opsiyonel ceza kes"),
        QStringLiteral("background-color: #ff9800; color: white; font-weight: bold; padding: 10px;"));
    // The field is read at the click, not when the page is built, so the copy typed at that moment
    // is meant. The argument must be passed: without a target the handler takes the copy in the
    // book form instead.
    connect(main->kayip_bildir_buton, &QPushButton::clicked, this,
            [this] { main->islem_durum_kayip_yap(core::py_strip(main->odunc_kitap_id_giris->text())); });

    // Return and lost share one row, while the lend button has a row to itself above them.
    auto* row = new QHBoxLayout;
    row->addWidget(main->iade_al_buton);
    row->addWidget(main->kayip_bildir_buton);
    form->addRow(row);
}
