/*
 * Builds the page in two halves, a form for one student with that student's active loans on the
 * left and a live search with its result list on the right. The widgets are stored on the host as
 * they are made, and signals are wired to lambdas that call the host's handlers, so the page
 * itself keeps no student data. A row chosen in the result list, by mouse or by key, ends in the
 * same host handler. The builders depend on their order: the shortcuts and the focus proxy use
 * widgets that the earlier steps have stored on the host.
 */
#include "pages/students_tab.h"

#include "pages/hosts/students_page_host.h"
#include "pages/page_widgets.h"
#include "pages/result_table.h"

#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QShortcut>
#include <QVBoxLayout>

using page_widgets::button;
using page_widgets::line_edit;
using page_widgets::section_title;

namespace {

// A click on any cell selects its whole row, and selecting another row drops the first, so at most
// one loan or student is selected at a time.
void select_single_rows(QTableWidget* table) {
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
}

} // namespace

// Keep build_card and build_search ahead of build_shortcuts and setFocusProxy: those two read the
// save button, the anonymise button, the result list and the number field from the host, where the
// pointers are set only by the builders.
StudentsTab::StudentsTab(StudentsPageHost* main_window) : QWidget(nullptr), main(main_window) {
    // The card and the search side by side: one under the other, a screen of 768 pixels left
    // the search list room for three rows.
    auto* layout = new QHBoxLayout;
    auto* card_layout = new QVBoxLayout;
    auto* form_layout = new QFormLayout;
    build_card(form_layout);
    build_card_buttons(form_layout);
    card_layout->addLayout(form_layout);
    card_layout->addStretch();
    // The card keeps the width its buttons want; the search takes what is left.
    auto* card = new QWidget;
    card_layout->setContentsMargins(0, 0, 0, 0);
    card->setLayout(card_layout);
    card->ensurePolished(); // the bold labels of the style sheets widen the buttons
    // The width is taken once, here, so the buttons must already be in the card with their final
    // labels; a longer label set later does not raise this minimum.
    card->setMinimumWidth(card->sizeHint().width());
    // Card and search have the same stretch factor and share the width; in a narrow window the
    // minimum set above stops the card from shrinking below its buttons.
    layout->addWidget(card, 1);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::VLine);
    layout->addWidget(line);
    auto* search_layout = new QVBoxLayout;
    build_search(search_layout);
    layout->addLayout(search_layout, 1);
    build_shortcuts();
    setFocusProxy(main->ogr_bul_no_giris);
    // The widgets were made without a parent. Installing the layout places them under the page in
    // Qt's object tree, so the ones published on the host are deleted together with the page.
    setLayout(layout);
}

// Appends its rows from top to bottom, so the order of the addRow calls is the order on screen.
// build_card_buttons continues the same form and has to run afterwards for its buttons to appear
// below the loans table.
void StudentsTab::build_card(QFormLayout* form_layout) {
    form_layout->addRow(section_title(QStringLiteral("--- Öğrenci İşlemleri ---"),
                                      QStringLiteral("Öğrenci İşlemleri Bölümü")));

    main->ogr_bul_etiket = new QLabel(QStringLiteral("Okul No:"));
    main->ogr_bul_no_giris = line_edit(QStringLiteral("İşlem Yapılacak Öğrenci Numarası"));
    // The label is tied to the input by hand because the form row below receives a wrapper widget
    // as its field, not the input itself.
    main->ogr_bul_etiket->setBuddy(main->ogr_bul_no_giris);
    main->ogr_bul_buton = button(QStringLiteral("Bul (Alt+B)"), QStringLiteral("Öğrenciyi Bul"));
    // Set on the button, this shortcut works across the whole window while the button is visible,
    // unlike Alt+K and Alt+S, which build_shortcuts limits to this page.
    main->ogr_bul_buton->setShortcut(QKeySequence(QStringLiteral("Alt+B")));
    connect(main->ogr_bul_buton, &QPushButton::clicked, this, [this] { main->islem_ogrenci_bul(); });
    // A card reader ends the number with Enter: it finds the student as the button does.
    connect(main->ogr_bul_no_giris, &QLineEdit::textEdited, this, [this] { main->student_no_edited(); });
    connect(main->ogr_bul_no_giris, &QLineEdit::returnPressed, this, [this] { main->islem_ogrenci_bul(); });
    // A form row takes one field, so the input and its button share a wrapper; without the zero
    // margins they would sit indented against the fields below.
    auto* id_widget = new QWidget;
    auto* id_layout = new QHBoxLayout(id_widget);
    id_layout->setContentsMargins(0, 0, 0, 0);
    id_layout->addWidget(main->ogr_bul_no_giris);
    id_layout->addWidget(main->ogr_bul_buton);
    form_layout->addRow(main->ogr_bul_etiket, id_widget);

    // Names come from the register: shown as plain text, never as markup. Screen readers get
    // the debt, ban and loan count the line shows as its description.
    main->ogr_durum_bilgi =
        new StatusLine(QStringLiteral("Bilgi bekliyor..."), QStringLiteral("Öğrenci Durum Bilgisi"));
    form_layout->addRow(main->ogr_durum_bilgi);

    main->ogr_ad_giris = line_edit(QStringLiteral("Öğrenci Adı"));
    main->ogr_soyad_giris = line_edit(QStringLiteral("Öğrenci Soyadı"));
    main->ogr_sinif_giris = line_edit(QStringLiteral("Öğrenci Sınıfı"));
    main->ogr_veli_telefon_giris =
        line_edit(QStringLiteral("Veli Telefonu"), QStringLiteral("Veli Tel (5xxxxxxxxx)"));
    // Given a text, addRow makes the label itself and sets the field as its buddy, so these rows
    // need no setBuddy.
    form_layout->addRow(QStringLiteral("Ad:"), main->ogr_ad_giris);
    form_layout->addRow(QStringLiteral("Soyad:"), main->ogr_soyad_giris);
    form_layout->addRow(QStringLiteral("Sınıf:"), main->ogr_sinif_giris);
    form_layout->addRow(QStringLiteral("Veli Telefonu:"), main->ogr_veli_telefon_giris);
    form_layout->addRow(new QLabel(QString()));

    form_layout->addRow(section_title(QStringLiteral("--- Üzerindeki Kitaplar (Aktif) ---"),
                                      QStringLiteral("Aktif Ödünçler Tablosu")));
    main->ogr_aktif_odunc_tablo = result_table::create(
        {QStringLiteral("İşlem ID"), QStringLiteral("Kitap Adı"), QStringLiteral("Teslim Tarihi"),
         QStringLiteral("Uzatma"), QStringLiteral("ISBN")},
        QStringLiteral("Öğrencinin Aktif Ödünçleri"));
    select_single_rows(main->ogr_aktif_odunc_tablo);
    // The hidden column is still filled and still counts: the book title stays column 1 and the
    // ISBN column 4. With five columns the table also stays clear of the eight-column case in
    // which result_table::fill puts tick boxes in column 0.
    main->ogr_aktif_odunc_tablo->setColumnHidden(0, true);
    // Replaces, for the title alone, the fit to contents that create gives the columns. It
    // survives refills, since fill saves each column's mode and puts it back.
    main->ogr_aktif_odunc_tablo->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    form_layout->addRow(main->ogr_aktif_odunc_tablo);
}

void StudentsTab::build_card_buttons(QFormLayout* form_layout) {
    main->ogr_kitap_uzat_buton = button(
        QStringLiteral("⏳ Seçili Kitabın Süresini Uzat"), QStringLiteral("Seçili Kitabın Süresini Uzat"),
        QStringLiteral("background-color: #8e44ad; color: white; font-weight: bold;"), false);
    connect(main->ogr_kitap_uzat_buton, &QPushButton::clicked, this, [this] { main->islem_kitap_uzat(); });
    form_layout->addRow(main->ogr_kitap_uzat_buton);
    form_layout->addRow(new QLabel(QString()));

    // The label names Alt+K but the key is not set here; build_shortcuts binds it to this button.
    main->ogr_kaydet_buton = button(QStringLiteral("Kaydet (Alt+K)"), QStringLiteral("Öğrenciyi Kaydet"),
                                    QStringLiteral("background-color: #0275d8; color: white;"));
    connect(main->ogr_kaydet_buton, &QPushButton::clicked, this, [this] { main->islem_ogrenci_kaydet(); });
    main->ogr_form_temizle_buton = button(QStringLiteral("Temizle"), QStringLiteral("Formu Temizle"));
    // The lambda drops the checked flag that clicked carries, so the handler's argument is the
    // fixed false and not the button's state.
    connect(main->ogr_form_temizle_buton, &QPushButton::clicked, this,
            [this] { main->islem_temizle_ogrenci_formu(false); });
    auto* form_actions_row = new QHBoxLayout;
    form_actions_row->addWidget(main->ogr_kaydet_buton);
    form_actions_row->addWidget(main->ogr_form_temizle_buton);
    // The empty label keeps this row in the field column, in line with the inputs; rows added with
    // a single argument span both columns.
    form_layout->addRow(QString(), form_actions_row);

    main->ogr_affet_buton =
        button(QStringLiteral("💳 Borç Bilgisi"),
               QStringLiteral("Öğrencinin borç ve ceza bilgilerini görüntüle ve işlem yap"),
               QStringLiteral("background-color: #20c997; color: white; font-weight: bold;"), false);
    connect(main->ogr_affet_buton, &QPushButton::clicked, this, [this] { main->islem_ogrenci_affet(); });
    main->ogr_disiplin_sicil_buton =
        button(QStringLiteral("📜 Disiplin Sicili"),
               QStringLiteral("Öğrencinin disiplin ve ceza ödeme geçmişini görüntüle"),
               QStringLiteral("background-color: #f39c12; color: white; font-weight: bold;"), false);
    connect(main->ogr_disiplin_sicil_buton, &QPushButton::clicked, this,
            [this] { main->islem_disiplin_gecmisi_goster(); });
    main->ogr_anonim_buton =
        button(QStringLiteral("🛡️ Kalıcı Sil (KVKK)"),
               QStringLiteral("Öğrenci verilerini KVKK kapsamında sil ve anonimleştir"),
               QStringLiteral("background-color: #dc3545; color: white; font-weight: bold;"), false);
    connect(main->ogr_anonim_buton, &QPushButton::clicked, this,
            [this] { main->islem_ogrenci_anonimlestir(); });
    auto* record_actions_row = new QHBoxLayout;
    record_actions_row->addWidget(main->ogr_affet_buton);
    record_actions_row->addWidget(main->ogr_disiplin_sicil_buton);
    record_actions_row->addWidget(main->ogr_anonim_buton);
    form_layout->addRow(QString(), record_actions_row);
}

// Both inputs call one handler without arguments, so a change in either reruns the same search.
// The handler has to read the two fields from the host.
void StudentsTab::build_search(QVBoxLayout* layout) {
    layout->addWidget(section_title(QStringLiteral("--- Öğrenci Arama (Canlı) ---"),
                                    QStringLiteral("Öğrenci Arama Bölümü")));
    main->ogr_arama_ad_giris =
        line_edit(QStringLiteral("Öğrenci Arama Girişi"), QStringLiteral("İsim veya sınıf yazın..."));
    // textChanged also fires when code changes the text, where the number field's textEdited
    // reports typing only. Clearing both search fields from code, when each holds text, therefore
    // runs the search twice.
    connect(main->ogr_arama_ad_giris, &QLineEdit::textChanged, this,
            [this] { main->islem_ogrenci_gelismis_arama(); });
    layout->addWidget(main->ogr_arama_ad_giris);

    main->ogr_arama_sinif_etiket = new QLabel(QStringLiteral("Sınıfa Göre Ara (örn: 10/B):"));
    main->ogr_arama_sinif_giris =
        line_edit(QStringLiteral("Öğrenci Arama Sınıf"), QStringLiteral("Sınıf yazın..."));
    main->ogr_arama_sinif_etiket->setBuddy(main->ogr_arama_sinif_giris);
    connect(main->ogr_arama_sinif_giris, &QLineEdit::textChanged, this,
            [this] { main->islem_ogrenci_gelismis_arama(); });
    layout->addWidget(main->ogr_arama_sinif_etiket);
    layout->addWidget(main->ogr_arama_sinif_giris);

    main->ogrenci_listesi_tablo = result_table::create(
        {QStringLiteral("Okul No"), QStringLiteral("Ad"), QStringLiteral("Soyad"), QStringLiteral("Sınıf")},
        QStringLiteral("Öğrenci Arama Sonuçları"));
    select_single_rows(main->ogrenci_listesi_tablo);
    main->ogrenci_listesi_tablo->setTabKeyNavigation(false);
    // A double click sends cellClicked before cellDoubleClicked, so the handler runs more than
    // once for the same row.
    connect(main->ogrenci_listesi_tablo, &QTableWidget::cellClicked, this,
            [this](int row, int col) { main->islem_ogrenci_tablodan_sec(row, col); });
    connect(main->ogrenci_listesi_tablo, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int col) { main->islem_ogrenci_tablodan_sec(row, col); });
    layout->addWidget(main->ogrenci_listesi_tablo);
}

void StudentsTab::build_shortcuts() {
    // Alt+K and Alt+S act while the focus is inside this page; a disabled button ignores click().
    auto* save_shortcut = new QShortcut(QKeySequence(QStringLiteral("Alt+K")), this);
    save_shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    // click() goes through the button's own clicked connection, so the key and the mouse take the
    // same path to the host.
    connect(save_shortcut, &QShortcut::activated, main->ogr_kaydet_buton, &QPushButton::click);
    auto* anonymise_shortcut = new QShortcut(QKeySequence(QStringLiteral("Alt+S")), this);
    anonymise_shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(anonymise_shortcut, &QShortcut::activated, main->ogr_anonim_buton, &QPushButton::click);

    // The shortcuts belong to the list and act only while the list itself has the focus, so a
    // space typed in a search field stays a space. They also take the key before the table's own
    // key handling sees it.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        auto* shortcut = new QShortcut(QKeySequence(key), main->ogrenci_listesi_tablo);
        shortcut->setContext(Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, this, &StudentsTab::choose_current_result);
    }
}

// Stands in for a click in column 0 of the current row. With no current cell, currentRow() is -1
// and is passed on unchanged.
void StudentsTab::choose_current_result() {
    main->islem_ogrenci_tablodan_sec(main->ogrenci_listesi_tablo->currentRow(), 0);
}
