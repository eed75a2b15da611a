/*
 * Builds the books page: the entry form with a live search below it on the left, the cover picture
 * on the right. The widgets are kept in members of the host, main, and the signals are forwarded
 * to its methods, so this class holds layout and wiring while the host does the work. The build
 * methods run once, from the constructor, and their order there is the order of the rows on
 * screen. The handlers use main unchecked, so the host has to be there as long as the page can
 * emit signals.
 */
#include "pages/books_tab.h"

#include "pages/hosts/books_page_host.h"
#include "pages/page_widgets.h"
#include "pages/result_table.h"

#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QShortcut>
#include <QSplitter>
#include <QVBoxLayout>

using page_widgets::button;
using page_widgets::line_edit;
using page_widgets::section_title;

namespace {

// A row of the form whose field holds several widgets side by side.
QWidget* row_container(std::initializer_list<QWidget*> widgets) {
    // Has no parent yet; the form takes it over when the row is added, and the container's layout
    // does the same for the widgets inside.
    auto* container = new QWidget;
    auto* layout = new QHBoxLayout(container);
    // Without the default margins the widgets line up with the rows that hold a single field.
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
    return container;
}

} // namespace

BooksTab::BooksTab(BooksPageHost* main_window) : QWidget(nullptr), main(main_window) {
    auto* ana_layout = new QHBoxLayout(this);
    auto* splitter = new QSplitter(Qt::Horizontal);

    auto* sol_widget = new QWidget;
    auto* sol_layout = new QVBoxLayout(sol_widget);
    auto* form_layout = new QFormLayout;
    form_layout->addRow(
        section_title(QStringLiteral("--- Kitap İşlemleri ---"), QStringLiteral("Kitap İşlemleri Bölümü")));
    build_isbn_row(form_layout);
    build_id_row(form_layout);
    build_fields(form_layout);
    build_actions(form_layout);
    // The form's widgets get sol_widget as their parent here, when their layout joins one that
    // belongs to a widget.
    sol_layout->addLayout(form_layout);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    sol_layout->addWidget(line);
    build_search(sol_layout);

    splitter->addWidget(sol_widget);
    splitter->addWidget(build_cover_pane());
    // QSplitter treats these as shares of the width it really has, so the form side gets about two
    // thirds of it, as far as minimum sizes allow.
    splitter->setSizes({600, 300});
    ana_layout->addWidget(splitter);
    // Giving focus to the page puts the cursor into the ISBN field, ready for typing or a scanner.
    // It has to follow build_isbn_row, which creates that field.
    setFocusProxy(main->isbn_giris);
}

void BooksTab::build_isbn_row(QFormLayout* form_layout) {
    main->isbn_etiket = new QLabel(QStringLiteral("ISBN:"));
    main->isbn_giris = line_edit(QStringLiteral("ISBN Giriş Alanı"));
    // Return, Enter or leaving the field after a change; a scanner's trailing Return too.
    connect(main->isbn_giris, &QLineEdit::editingFinished, this,
            [this] { main->islem_isbn_kontrol_ve_doldur(); });
    main->isbn_tara_buton = button(QStringLiteral("📷 Tara"), QStringLiteral("Kameradan Barkod Tara"));
    // Passing this as the context object makes Qt drop the connection when the page is destroyed,
    // so the lambda cannot run on a deleted page. The other lambda connections here rely on the
    // same rule.
    connect(main->isbn_tara_buton, &QPushButton::clicked, this, [this] { main->islem_isbn_tara(); });
    main->ol_getir_buton =
        button(QStringLiteral("Web'den Getir"), QStringLiteral("İnternetten Kitap Bilgilerini Getir"));
    connect(main->ol_getir_buton, &QPushButton::clicked, this, [this] { main->islem_kunye_getir(); });
    main->seri_ekle_buton = button(QStringLiteral("Seri ISBN Modu"), QStringLiteral("Seri ISBN Okuma Modu"),
                                   QStringLiteral("background-color: #6610f2; color: white;"));
    connect(main->seri_ekle_buton, &QPushButton::clicked, this, [this] { main->islem_seri_isbn_modu(); });
    // The row's field is a container, so the label is tied to the line edit by hand; addRow with a
    // plain caption text does this by itself.
    main->isbn_etiket->setBuddy(main->isbn_giris);
    form_layout->addRow(main->isbn_etiket, row_container({main->isbn_giris, main->isbn_tara_buton,
                                                          main->ol_getir_buton, main->seri_ekle_buton}));
}

void BooksTab::build_id_row(QFormLayout* form_layout) {
    main->kitap_id_etiket = new QLabel(QStringLiteral("Kitap ID:"));
    main->kitap_id_giris =
        line_edit(QStringLiteral("Kitap ID Giriş Alanı"), QStringLiteral("Otomatik için boş bırakın"));
    main->kitap_bul_buton = button(QStringLiteral("Bul (Alt+B)"), QStringLiteral("ID ile Kitap Bul"));
    // Must come after the button has its text: setText replaces a button's shortcut, or clears it
    // when the new text has no "&" mnemonic. Code that relabels this button has to set Alt+B
    // again.
    main->kitap_bul_buton->setShortcut(QKeySequence(QStringLiteral("Alt+B")));
    connect(main->kitap_bul_buton, &QPushButton::clicked, this, [this] { main->islem_kitap_bul(); });
    // textEdited reports only changes made by the user, so an id that the program puts into the
    // field with setText does not count as an edit.
    connect(main->kitap_id_giris, &QLineEdit::textEdited, this, [this] { main->book_id_edited(); });
    // returnPressed does not fire when the field merely loses focus, unlike the editingFinished
    // signal used for the ISBN field.
    connect(main->kitap_id_giris, &QLineEdit::returnPressed, this, [this] { main->book_id_entered(); });
    main->kitap_id_etiket->setBuddy(main->kitap_id_giris);
    form_layout->addRow(main->kitap_id_etiket, row_container({main->kitap_id_giris, main->kitap_bul_buton}));
}

void BooksTab::build_fields(QFormLayout* form_layout) {
    // Takes the host's member by reference, so creating the field and storing it for the host are
    // one step. The members are QPointers and turn null when their widget is deleted.
    const auto field = [form_layout](QPointer<QLineEdit>& member, const QString& caption,
                                     const QString& accessible_name) {
        member = line_edit(accessible_name);
        form_layout->addRow(caption, member);
    };
    field(main->kitap_adi_giris, QStringLiteral("Kitap Adı:"), QStringLiteral("Kitap Adı"));
    field(main->yazar_giris, QStringLiteral("Yazar:"), QStringLiteral("Yazar"));
    field(main->yayinevi_giris, QStringLiteral("Yayınevi:"), QStringLiteral("Yayınevi"));
    field(main->baski_yili_giris, QStringLiteral("Baskı Yılı:"), QStringLiteral("Baskı Yılı"));
    field(main->kategori_giris, QStringLiteral("Kategori:"), QStringLiteral("Kategori"));
    field(main->cevirmen_giris, QStringLiteral("Çevirmen:"), QStringLiteral("Çevirmen"));
    field(main->sayfa_sayisi_giris, QStringLiteral("Sayfa Sayısı:"), QStringLiteral("Sayfa Sayısı"));
    field(main->dil_giris, QStringLiteral("Dil:"), QStringLiteral("Dil"));
    field(main->raf_no_giris, QStringLiteral("Raf No:"), QStringLiteral("Raf Numarası"));

    main->isbn_kopyalarini_guncelle =
        new QCheckBox(QStringLiteral("Aynı ISBN'li kopyaların künyesini de güncelle"));
    main->isbn_kopyalarini_guncelle->setAccessibleName(
        QStringLiteral("Aynı ISBN numaralı diğer kopyaların künye bilgilerini güncelle"));
    main->isbn_kopyalarini_guncelle->setAccessibleDescription(QStringLiteral(
        "Kitap adı, yazar, yayınevi, baskı yılı, kategori, çevirmen, sayfa sayısı, dil ve kapağı "
        "eşitler. Demirbaş numarası, raf ve ödünç durumu korunur."));
    // Starts unticked and disabled, so other copies are not included by default. Nothing in this
    // class enables the box again; that is left to the holder of the member.
    main->isbn_kopyalarini_guncelle->setChecked(false);
    main->isbn_kopyalarini_guncelle->setEnabled(false);
    form_layout->addRow(QString(), main->isbn_kopyalarini_guncelle);
}

void BooksTab::build_actions(QFormLayout* form_layout) {
    main->kitap_kaydet_buton = button(QStringLiteral("Kaydet (Alt+K)"), QStringLiteral("Kitabı Kaydet"),
                                      QStringLiteral("background-color: #0275d8; color: white;"));
    connect(main->kitap_kaydet_buton, &QPushButton::clicked, this, [this] { main->islem_kitap_kaydet(); });
    main->kitap_sil_buton = button(QStringLiteral("Sil (Alt+S)"), QStringLiteral("Kitabı Sil"),
                                   QStringLiteral("background-color: #f44336; color: white;"), false);
    connect(main->kitap_sil_buton, &QPushButton::clicked, this, [this] { main->islem_kitap_sil(); });
    main->btn_secili_etiket =
        button(QStringLiteral("Seçilenlerin Etiketini Bas"),
               QStringLiteral("Listede seçili olan kitaplar için barkod etiketi oluştur"));
    connect(main->btn_secili_etiket, &QPushButton::clicked, this,
            [this] { main->islem_etiket_secilenler_pdf(); });
    main->kitap_kayip_buton =
        button(QStringLiteral("Kayıp İşaretle"), QStringLiteral("Kitabı Kayıp Olarak İşaretle"),
               QStringLiteral("background-color: #ffc107; color: black; font-weight: bold;"), false);
    connect(main->kitap_kayip_buton, &QPushButton::clicked, this,
            [this] { main->islem_durum_kayip_yap(std::nullopt); });
    main->kitap_form_temizle_buton = button(QStringLiteral("Temizle"), QStringLiteral("Formu Temizle"));
    connect(main->kitap_form_temizle_buton, &QPushButton::clicked, this,
            [this] { main->islem_temizle_kitap_formu(false, false); });

    auto* eylem_layout = new QHBoxLayout;
    // The order of this list is the order of the buttons from left to right.
    for (QPushButton* b :
         {main->kitap_kaydet_buton.data(), main->kitap_sil_buton.data(), main->btn_secili_etiket.data(),
          main->kitap_kayip_buton.data(), main->kitap_form_temizle_buton.data()})
        eylem_layout->addWidget(b);
    // The empty caption puts the buttons in the field column, in line with the inputs above.
    form_layout->addRow(QString(), eylem_layout);

    // Alt+K and Alt+S act while the focus is inside this page; a disabled button ignores click().
    auto* sc_kitap_kaydet = new QShortcut(QKeySequence(QStringLiteral("Alt+K")), this);
    sc_kitap_kaydet->setContext(Qt::WidgetWithChildrenShortcut);
    // Going through click() emits clicked, so the key runs the handler connected above and needs
    // no second connection to the host. The buttons must exist before these shortcuts are wired.
    connect(sc_kitap_kaydet, &QShortcut::activated, main->kitap_kaydet_buton, &QPushButton::click);
    auto* sc_kitap_sil = new QShortcut(QKeySequence(QStringLiteral("Alt+S")), this);
    sc_kitap_sil->setContext(Qt::WidgetWithChildrenShortcut);
    connect(sc_kitap_sil, &QShortcut::activated, main->kitap_sil_buton, &QPushButton::click);
}

void BooksTab::build_search(QVBoxLayout* layout) {
    layout->addWidget(
        section_title(QStringLiteral("--- Kitap Arama (Canlı) ---"), QStringLiteral("Kitap Arama Bölümü")));
    main->kitap_arama_ad_giris =
        line_edit(QStringLiteral("Arama Yapılacak Kitap Adı"), QStringLiteral("Kitap adı yazın..."));
    // textChanged also fires when the program sets or clears the text, so resetting a search field
    // in code starts a search too. For the same reason no text should be set between here and the
    // creation of the table below, or the search would run before the table exists.
    connect(main->kitap_arama_ad_giris, &QLineEdit::textChanged, this,
            [this] { main->islem_kitap_gelismis_arama(); });
    layout->addWidget(main->kitap_arama_ad_giris);
    main->kitap_arama_yazar_giris =
        line_edit(QStringLiteral("Yazar ile Arama"), QStringLiteral("Yazar adı yazın..."));
    // Both fields call the same method and pass no text, so one search can take the title and the
    // author together.
    connect(main->kitap_arama_yazar_giris, &QLineEdit::textChanged, this,
            [this] { main->islem_kitap_gelismis_arama(); });
    layout->addWidget(main->kitap_arama_yazar_giris);

    main->kitap_listesi_tablo =
        result_table::create({QStringLiteral("Seç"), QStringLiteral("Kitap ID"), QStringLiteral("ISBN"),
                              QStringLiteral("Kitap Adı"), QStringLiteral("Yazar"), QStringLiteral("Raf No"),
                              QStringLiteral("Durum"), QStringLiteral("Kapak URL")},
                             QStringLiteral("Kitap Arama Sonuçları Tablosu"));
    QTableWidget* table = main->kitap_listesi_tablo;
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Tab leaves the table instead of walking through its cells, so a keyboard user reaches the
    // next widget with one key press.
    table->setTabKeyNavigation(false);
    // Only the main Return key and Space load the current row; the mouse only selects.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        auto* shortcut = new QShortcut(QKeySequence(key), table);
        // WidgetShortcut asks for the focus to be on the table itself, so Return and Space keep
        // their usual meaning in the form and the search fields.
        shortcut->setContext(Qt::WidgetShortcut);
        // The row is looked up when the key is pressed, not when the connection is made. With no
        // current cell currentRow() is -1, and that value is passed on.
        connect(shortcut, &QShortcut::activated, this,
                [this] { main->islem_kitap_tablodan_sec(main->kitap_listesi_tablo->currentRow(), 0); });
    }
    layout->addWidget(table);
}

// The pane is returned without a parent; the splitter takes ownership of it in addWidget.
QWidget* BooksTab::build_cover_pane() {
    auto* sag_widget = new QWidget;
    auto* sag_layout = new QVBoxLayout(sag_widget);
    main->kapak_resmi_etiketi = new QLabel(QStringLiteral("Kapak Görseli"));
    main->kapak_resmi_etiketi->setAccessibleName(QStringLiteral("Seçili Kitabın Kapak Görseli"));
    // Keeps the content in the middle when the splitter gives the pane more room than it needs.
    main->kapak_resmi_etiketi->setAlignment(Qt::AlignCenter);
    sag_layout->addWidget(main->kapak_resmi_etiketi);
    return sag_widget;
}
