/*
 * Builds the reports page from top to bottom: list buttons, exports, the date range, the range
 * exports with the label commands, and last the result table. Buttons pass their clicks to the
 * host's handlers, which take no arguments. What a handler needs from the page therefore travels
 * through widgets stored in the host's pointers: the two date pickers and the result table. The
 * remaining buttons are either published the same way or kept as locals owned by the page.
 */
#include "pages/reports_tab.h"

#include "core/clock.h"
#include "pages/hosts/reports_page_host.h"
#include "pages/page_widgets.h"
#include "pages/result_table.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using page_widgets::button;

namespace {

// Only a few buttons are coloured with these; the others pass no style and keep the default look.
const QString red_bold = QStringLiteral("background-color: #dc3545; color: white; font-weight: bold;");
const QString purple_bold = QStringLiteral("background-color: #8e44ad; color: white; font-weight: bold;");
const QString green_bold = QStringLiteral("background-color: #27ae60; color: white; font-weight: bold;");

// Shows the day first, with two digits for day and month, and opens a calendar for choosing. The
// picker has no parent until its row joins the page's layout.
QDateEdit* date_picker(const QDate& date, const QString& accessible_name) {
    auto* picker = new QDateEdit(date);
    picker->setAccessibleName(accessible_name);
    picker->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    picker->setCalendarPopup(true);
    return picker;
}

} // namespace

ReportsTab::ReportsTab(ReportsPageHost* main_window) : QWidget(nullptr), main(main_window) {
    auto* layout = new QVBoxLayout;
    // Keeps the first list button for the focus proxy set at the end. The build calls run in
    // screen order, so moving one moves its block on the page.
    QWidget* first_button = _build_report_lists(layout);
    _build_exports(layout);
    _build_date_row(layout);
    _build_range_exports_and_labels(layout);

    main->rapor_tablo = result_table::create({}, QStringLiteral("Rapor Sonuçları Tablosu"));
    // Tab passes over the cells to the next control, so a long report does not hold a keyboard
    // user inside the table.
    main->rapor_tablo->setTabKeyNavigation(false);
    layout->addWidget(main->rapor_tablo);
    // Giving the page the focus lands on the first report button, not on the table.
    setFocusProxy(first_button);
    setLayout(layout);
}

// Makes the list buttons from the array below and returns the first of them. A new report list
// needs one more entry here and a handler in the host's contract.
QWidget* ReportsTab::_build_report_lists(QVBoxLayout* layout) {
    layout->addWidget(new QLabel(QStringLiteral("--- Genel Raporlar ---")));
    struct ListButton {
        QString text;
        QString accessible_name;
        QString style;
        // A pointer to a virtual method: the call through `main` still reaches the host's own
        // implementation.
        void (ReportsPageHost::*handler)();
    };
    // The order of the entries is the order on screen, and the first one also receives the page's
    // focus.
    const ListButton buttons[] = {
        {QStringLiteral("Geciken Kitaplar"), QStringLiteral("Geciken Kitapları Listele"), QString(),
         &ReportsPageHost::islem_gecikenleri_goster},
        {QStringLiteral("Borçlu ve Cezalı Öğrenciler"),
         QStringLiteral("Borcu veya mahrumiyeti olan öğrencileri listele"), red_bold,
         &ReportsPageHost::islem_cezali_ogrencileri_listele},
        {QStringLiteral("En Çok Okunanlar"), QStringLiteral("En Çok Okunan Kitapları Listele"), QString(),
         &ReportsPageHost::islem_en_cok_okunan_goster},
        {QStringLiteral("Ödünçteki Kitapları Listele"), QStringLiteral("Ödünçteki Tüm Kitapları Listele"),
         QString(), &ReportsPageHost::islem_odunctekileri_listele},
        {QStringLiteral("Bugün İade Edilecekleri Listele"), QStringLiteral("Bugün İadesi Gelenleri Listele"),
         QString(), &ReportsPageHost::islem_bugun_iade_listele},
        {QStringLiteral("Rezervasyondaki Kitapları Listele"), QStringLiteral("Rezervasyon Listesini Göster"),
         QString(), &ReportsPageHost::islem_rezervasyonlari_listele},
    };
    QWidget* first = nullptr;
    for (const ListButton& spec : buttons) {
        QPushButton* b = button(spec.text, spec.accessible_name, spec.style);
        // The handler is copied into the lambda because `spec` refers to the local array, which is
        // gone by the time a button is clicked.
        connect(b, &QPushButton::clicked, this, [this, handler = spec.handler] { (main->*handler)(); });
        layout->addWidget(b);
        // True only on the first pass, so later buttons do not replace it.
        if (!first)
            first = b;
    }
    return first;
}

// These three buttons stay local: their handlers are called directly and the host is given no
// pointer to them.
void ReportsTab::_build_exports(QVBoxLayout* layout) {
    layout->addWidget(new QLabel(QStringLiteral("--- Excel Çıktısı Al ---")));
    QPushButton* books =
        button(QStringLiteral("Kitap Listesi (Excel)"), QStringLiteral("Tüm Kitapları Excel Olarak Kaydet"));
    connect(books, &QPushButton::clicked, this, [this] { main->islem_rapor_excel_kitaplar(); });
    QPushButton* students = button(QStringLiteral("Öğrenci Listesi (Excel)"),
                                   QStringLiteral("Tüm Öğrencileri Excel Olarak Kaydet"));
    connect(students, &QPushButton::clicked, this, [this] { main->islem_rapor_excel_ogrenciler(); });
    QPushButton* discipline =
        button(QStringLiteral("Tüm Disiplin Loglarını Görüntüle / Dışa Aktar"),
               QStringLiteral("Toplu disiplin geçmişini görüntüle ve excel aktar"), purple_bold);
    connect(discipline, &QPushButton::clicked, this, [this] { main->islem_tum_disiplin_loglarini_goster(); });
    // The list order sets the screen order, whatever the order of creation above.
    for (QPushButton* b : {books, students, discipline})
        layout->addWidget(b);
}

void ReportsTab::_build_date_row(QVBoxLayout* layout) {
    // Read once, so both pickers start from the same day even if midnight passes while the page is
    // built.
    const QDate today = core::clock().today();
    // A day missing from the month before is moved back to that month's last day: from 31 March
    // the range starts on 28 February, or 29 in a leap year.
    main->date_baslangic = date_picker(today.addMonths(-1), QStringLiteral("Başlangıç Tarihi"));
    main->date_bitis = date_picker(today, QStringLiteral("Bitiş Tarihi"));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Başlangıç:")));
    row->addWidget(main->date_baslangic);
    row->addWidget(new QLabel(QStringLiteral("Bitiş:")));
    row->addWidget(main->date_bitis);
    layout->addLayout(row);
}

void ReportsTab::_build_range_exports_and_labels(QVBoxLayout* layout) {
    main->rapor_excel_odunc_buton =
        button(QStringLiteral("Seçili Tarih Aralığında Ödünç Geçmişini Dışa Aktar"),
               QStringLiteral("Ödünç Geçmişini Dışa Aktar"), green_bold);
    // No range is passed with the click; the handler has to read the dates from the two published
    // pickers at that moment.
    connect(main->rapor_excel_odunc_buton, &QPushButton::clicked, this,
            [this] { main->islem_rapor_excel_odunc_islemleri(); });
    main->rapor_excel_rez_buton = button(QStringLiteral("Tüm Aktif Rezervasyonları Dışa Aktar"),
                                         QStringLiteral("Rezervasyonları Dışa Aktar"));
    connect(main->rapor_excel_rez_buton, &QPushButton::clicked, this,
            [this] { main->islem_rapor_excel_rezervasyonlar(); });
    // Both label commands are published under the host's names before they are connected, since
    // the connections below go through those same pointers.
    main->catalogue_labels_button =
        button(QStringLiteral("Barkod Etiketleri (PDF)"),
               QStringLiteral("Kitaplar İçin Barkod Etiketlerini PDF Olarak Kaydet"));
    main->btn_etiket_tarih = button(QStringLiteral("📅 Günlük Döküm (Tarih Seç)"),
                                    QStringLiteral("Tarihe Göre Toplu Etiket Basımı"));
    main->btn_etiket_tarih->setToolTip(
        QStringLiteral("Kitap eklenen günleri listeleyerek toplu etiket basmanızı sağlar."));
    connect(main->catalogue_labels_button, &QPushButton::clicked, this,
            [this] { main->islem_barkod_etiket_pdf(); });
    connect(main->btn_etiket_tarih, &QPushButton::clicked, this,
            [this] { main->islem_tarih_bazli_etiket_dialog(); });
    // Takes the plain pointers out of the host's guarded ones and adds the buttons in screen
    // order: the two exports, then the two label commands.
    for (QPushButton* b : {main->rapor_excel_odunc_buton.data(), main->rapor_excel_rez_buton.data(),
                           main->catalogue_labels_button.data(), main->btn_etiket_tarih.data()})
        layout->addWidget(b);
}
