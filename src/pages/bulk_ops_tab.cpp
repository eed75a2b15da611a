/*
 * Builds a form of buttons in four sections, from the PDF import down to database upkeep, and
 * routes their clicks to the host. The constructor does this in one pass: it creates a control,
 * stores its pointer in the host, connects it and appends it to the form, so the order of the code
 * is the order on screen. The host must not be null and must outlive the page's clicks, because
 * its members are written during construction and its handlers are called straight from the click.
 */
#include "pages/bulk_ops_tab.h"

#include "pages/button_style.h"
#include "pages/hosts/bulk_ops_page_host.h"

#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// A coloured button keeps its colours while usable and turns grey when disabled.
QPushButton* page_button(const QString& text, const QString& style = QString()) {
    auto* button = new QPushButton(text);
    // An empty style sets no sheet at all, so the button keeps its inherited look. Otherwise pass
    // bare declarations, since the selector is added for them: "background-color: #5cb85c; color:
    // white;" becomes "QPushButton { background-color: #5cb85c; color: white; }" plus the disabled
    // rule.
    if (!style.isEmpty())
        button->setStyleSheet(coloured_button_style(style));
    return button;
}

QFrame* separator(bool sunken) {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    // Without this the line keeps QFrame's default plain shadow. The page uses the plain line
    // between the two import sections and the sunken one before graduation and before maintenance.
    if (sunken)
        line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

// The parameter is not called `main` as in the header: it would hide the member, and the lambdas
// below, which capture only `this`, could not name it.
BulkOpsTab::BulkOpsTab(BulkOpsPageHost* main_window) : QWidget(nullptr), main(main_window) {
    auto* form = new QFormLayout;

    form->addRow(new QLabel(QStringLiteral("--- E-Okul PDF İşlemleri (GÜÇLENDİRİLMİŞ) ---")));
    main->pdf_yukle_buton = page_button(
        QStringLiteral("E-Okul Öğrenci Listelerini Yükle (Çoklu PDF)"),
        QStringLiteral("background-color: #17a2b8; color: white; font-weight: bold; padding: 10px;"));
    main->pdf_yukle_buton->setAccessibleName(QStringLiteral("E-Okul öğrenci PDF dosyalarını yükle"));
    // The text promises a preview and a confirmation before anything is applied. Nothing on this
    // page provides them, so the wording has to follow what islem_pdf_yukle does.
    main->pdf_yukle_buton->setAccessibleDescription(QStringLiteral(
        "Bir veya birden fazla E-Okul öğrenci listesi seçer, değişiklikleri önizler ve onaydan "
        "sonra uygular."));
    // With `this` as context the connection ends with the page. The lambda takes no parameter, so
    // the checked flag of clicked is dropped, and `main` is read at the time of the click.
    connect(main->pdf_yukle_buton, &QPushButton::clicked, this, [this] { main->islem_pdf_yukle(); });
    form->addRow(main->pdf_yukle_buton);

    form->addRow(separator(false));

    form->addRow(new QLabel(QStringLiteral("--- Excel İşlemleri (Esnek Eşleşme) ---")));
    main->toplu_kitap_buton = page_button(QStringLiteral("Excel'den Kitap Yükle"));
    // A screen reader gets this name in place of the caption; it differs only by the missing
    // apostrophe.
    main->toplu_kitap_buton->setAccessibleName(QStringLiteral("Excelden Kitap Yükle"));
    main->toplu_kitap_buton->setAccessibleDescription(
        QStringLiteral("Sütun başlıkları (Kitap Adı, Yazar vb.) farklı olsa bile otomatik eşleştirir."));
    connect(main->toplu_kitap_buton, &QPushButton::clicked, this,
            [this] { main->islem_toplu_kitap_yukle(); });
    form->addRow(main->toplu_kitap_buton);

    main->toplu_ogrenci_buton = page_button(QStringLiteral("Excel'den Öğrenci Yükle"));
    main->toplu_ogrenci_buton->setAccessibleName(QStringLiteral("Excelden Öğrenci Yükle"));
    main->toplu_ogrenci_buton->setAccessibleDescription(
        QStringLiteral("Sütun başlıkları (No, Ad, Sınıf vb.) farklı olsa bile otomatik eşleştirir."));
    connect(main->toplu_ogrenci_buton, &QPushButton::clicked, this,
            [this] { main->islem_toplu_ogrenci_yukle(); });
    form->addRow(main->toplu_ogrenci_buton);

    main->toplu_foto_buton = page_button(QStringLiteral("Fotoğraflardan Toplu Kitap Ekle"),
                                         QStringLiteral("background-color: #5cb85c; color: white;"));
    main->toplu_foto_buton->setAccessibleName(QStringLiteral("Fotoğraflardan Toplu Kitap Ekle"));
    connect(main->toplu_foto_buton, &QPushButton::clicked, this, [this] { main->islem_toplu_foto_yukle(); });
    form->addRow(main->toplu_foto_buton);

    main->toplu_raf_degistir_buton = page_button(
        QStringLiteral("Barkodla Toplu Raf Değiştir"),
        QStringLiteral("background-color: #0f766e; color: white; font-weight: bold; padding: 8px;"));
    main->toplu_raf_degistir_buton->setAccessibleName(
        QStringLiteral("Barkodla toplu raf değiştirme istasyonunu aç"));
    main->toplu_raf_degistir_buton->setAccessibleDescription(QStringLiteral(
        "Mevcut kitapların barkodlarını peş peşe okutarak raf numaralarını topluca değiştirir."));
    connect(main->toplu_raf_degistir_buton, &QPushButton::clicked, this,
            [this] { main->islem_toplu_raf_degistir(); });
    form->addRow(main->toplu_raf_degistir_buton);

    form->addRow(separator(true));

    form->addRow(new QLabel(QStringLiteral("--- Yüksek Riskli İşlemler (Öğrenci Mezun Etme) ---")));
    // The handler below is called without arguments, so the typed class reaches the host through
    // this published field. The click does not look at the text: an empty field calls the handler
    // too.
    main->toplu_sil_sinif_giris = new QLineEdit;
    main->toplu_sil_sinif_giris->setPlaceholderText(
        QStringLiteral("Silinecek sınıfı yazın (örn: 12/A veya 12)"));
    main->toplu_sil_sinif_giris->setAccessibleName(QStringLiteral("Toplu silinecek sınıfın adı"));
    main->toplu_sil_sinif_buton = page_button(QStringLiteral("Bu Sınıfı Mezun Et"),
                                              QStringLiteral("background-color: #f0ad4e; color: black;"));
    main->toplu_sil_sinif_buton->setToolTip(
        QStringLiteral("Girilen sınıftaki TÜM öğrencileri (üzerinde kitap olmayan) siler."));
    main->toplu_sil_sinif_buton->setAccessibleName(QStringLiteral("Yazılan sınıfı mezun et"));
    connect(main->toplu_sil_sinif_buton, &QPushButton::clicked, this,
            [this] { main->islem_toplu_ogrenci_sil_sinif(); });
    auto* class_row = new QHBoxLayout;
    class_row->addWidget(main->toplu_sil_sinif_giris);
    class_row->addWidget(main->toplu_sil_sinif_buton);
    // A layout added as a single argument spans both form columns, which keeps the field and its
    // button side by side on one line.
    form->addRow(class_row);

    main->toplu_sil_tumu_buton =
        page_button(QStringLiteral("TÜM ÖĞRENCİLERİ MEZUN ET"),
                    QStringLiteral("background-color: #d9534f; color: white; font-weight: bold;"));
    main->toplu_sil_tumu_buton->setAccessibleName(QStringLiteral("Tüm öğrencileri mezun et"));
    main->toplu_sil_tumu_buton->setToolTip(
        QStringLiteral("Veritabanındaki TÜM öğrencileri (üzerinde kitap olmayan) siler."));
    connect(main->toplu_sil_tumu_buton, &QPushButton::clicked, this,
            [this] { main->islem_toplu_ogrenci_sil_tumu(); });
    form->addRow(main->toplu_sil_tumu_buton);

    form->addRow(separator(true));

    form->addRow(new QLabel(QStringLiteral("--- Sistem Bakımı ---")));
    main->db_bakim_buton = page_button(
        QStringLiteral("🗄️ Veritabanını Sıkıştır ve Hızlandır (VACUUM)"),
        QStringLiteral("background-color: #6f42c1; color: white; font-weight: bold; padding: 8px;"));
    // The name leaves out the emoji and the bracketed SQL command of the caption, so that neither
    // is read aloud.
    main->db_bakim_buton->setAccessibleName(QStringLiteral("Veritabanı Bakım ve Vakumlama"));
    main->db_bakim_buton->setToolTip(
        QStringLiteral("Veritabanı boyutunu küçültür ve hızı artırır. İşlemden önce otomatik yedek alır."));
    connect(main->db_bakim_buton, &QPushButton::clicked, this, [this] { main->islem_veritabani_bakim(); });
    form->addRow(main->db_bakim_buton);

    // Giving focus to the page passes it on to the first button, so keyboard users start at the
    // top of the form.
    setFocusProxy(main->pdf_yukle_buton);
    // Until here the widgets have no parent. Setting the layout makes them children of the page,
    // which shows them and deletes them with itself; a control left out of the form would get
    // neither.
    setLayout(form);
}
