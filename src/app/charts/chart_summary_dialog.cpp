/*
 * Presents the statistics as four read-only tables that can be walked by keyboard, and exports
 * them to an Excel workbook. The constructor takes one snapshot of the data and turns each part
 * into rows of text, which _tablo_olustur() places under a heading in the scroll area. The export
 * works from the same snapshot and reads nothing anew, so the workbook and the tables rest on the
 * same figures.
 */
#include "app/charts/chart_summary_dialog.h"

#include "app/shell/prompter.h"
#include "core/app_error.h"
#include "core/py_text.h"

#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>

namespace {

QFont bold_font() {
    return QFont(QStringLiteral("Segoe UI"), 11, QFont::Bold);
}

// A cell's text as the value reads; a null as Python shows it.
QString cell_text(const QVariant& value) {
    return core::py_str(value);
}

// Cells keep the order of the row's values and are later matched to the headers by position, not
// by name, so the header lists must follow the column order of the reads.
QList<QStringList> texts_of(const sql::Rows& rows) {
    QList<QStringList> out;
    for (const sql::Row& row : rows) {
        QStringList cells;
        for (const QVariant& value : row.values())
            cells << cell_text(value);
        out << cells;
    }
    return out;
}

QPushButton* footer_button(const QString& text, const QString& colour, const QString& accessible_name) {
    auto* button = new QPushButton(text);
    button->setStyleSheet(
        QStringLiteral(
            "background-color: %1; color: white; padding: 10px; font-weight: bold; font-size: 14px;")
            .arg(colour));
    button->setAccessibleName(accessible_name);
    return button;
}

} // namespace

ChartSummaryDialog::ChartSummaryDialog(services::charts::SummaryData data, QWidget* parent)
    : QDialog(parent), data_(std::move(data)) {
    setWindowTitle(QStringLiteral("Grafiksel Veri Özeti (Erişilebilir Tablolar)"));
    resize(750, 650);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* info = new QLabel(QStringLiteral(
        "Aşağıda tüm grafik verileri detaylı tablolar halindedir. Tablolar arasında ve butonlara geçmek için "
        "Tab ve "
        "Shift+Tab tuşlarını, tablo içindeki verileri okumak için ok tuşlarını kullanabilirsiniz."));
    info->setFont(bold_font());
    info->setWordWrap(true);
    layout->addWidget(info);

    auto* scroll = new QScrollArea;
    // Lets the content follow the dialog's width; otherwise it would keep its own size and the
    // stretched columns would not use the space.
    scroll->setWidgetResizable(true);
    auto* content = new QWidget;
    // Must exist before the first _tablo_olustur() call, which adds its heading and table to this
    // layout.
    scroll_layout = new QVBoxLayout(content);

    // These two parts come as records, not rows, so their cells are listed by hand in header
    // order. The percentage is already text and goes in unchanged.
    QList<QStringList> categories;
    for (const auto& record : data_.kategori_verisi)
        categories << QStringList{cell_text(record.kategori), cell_text(record.adet), record.yuzde};
    QList<QStringList> titles;
    for (const auto& record : data_.kitap_verisi)
        titles << QStringList{cell_text(record.kitap_adi), cell_text(record.toplam)};
    // Each call also adds widgets to the scroll layout, so the order of the calls is the order on
    // screen. The chained << evaluates its operands from left to right, which keeps the tables
    // numbered 1 to 4 from top to bottom and in the same order in `tables`.
    tables << _tablo_olustur(QStringLiteral("1. Sınıflar Dağılımı (İlk 10):"),
                             texts_of(data_.shown_classes()),
                             {QStringLiteral("Sınıf"), QStringLiteral("Toplam Okunan Kitap")},
                             QStringLiteral("En Çok Kitap Okuyan İlk 10 Sınıf Tablosu"))
           << _tablo_olustur(QStringLiteral("2. Aylık Okuma Trendi:"), texts_of(data_.trend_stats),
                             {QStringLiteral("Ay"), QStringLiteral("Toplam Okunan Kitap")},
                             QStringLiteral("Aylara Göre Kitap Okuma Trendi Tablosu"))
           << _tablo_olustur(QStringLiteral("3. Kategori Dağılımı:"), categories,
                             {QStringLiteral("Kategori"), QStringLiteral("Okunma Sayısı"),
                              QStringLiteral("Yüzdelik Dilim")},
                             QStringLiteral("Kitap Türü Kategori Dağılımı Tablosu"))
           << _tablo_olustur(QStringLiteral("4. En Çok Okunan 10 Kitap:"), titles,
                             {QStringLiteral("Kitap Adı"), QStringLiteral("Okunma Sayısı")},
                             QStringLiteral("En Çok Okunan 10 Kitap Tablosu"));
    // The scroll area takes ownership of the content here; its layout has to be installed before
    // this call for the content to show.
    scroll->setWidget(content);
    layout->addWidget(scroll);

    auto* buttons = new QHBoxLayout;
    btn_excel = footer_button(QStringLiteral("Excel'e Aktar"), QStringLiteral("#27ae60"),
                              QStringLiteral("Tabloları Excel Formatında İndir"));
    btn_kapat =
        footer_button(QStringLiteral("Kapat"), QStringLiteral("#34495e"), QStringLiteral("Pencereyi Kapat"));
    // Enter closes the dialog unless the focus is on the export button, which then takes the key
    // itself.
    btn_kapat->setDefault(true);
    connect(btn_excel, &QPushButton::clicked, this, &ChartSummaryDialog::_excel_indir);
    connect(btn_kapat, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(btn_excel);
    buttons->addStretch();
    buttons->addWidget(btn_kapat);
    layout->addLayout(buttons);
}

// Adds a heading and its table to the scroll layout and returns the table, which the layout's
// widget will own. `veri` holds one list of cells per row, and `kolonlar` fixes the number of
// columns.
QTableWidget* ChartSummaryDialog::_tablo_olustur(const QString& baslik, const QList<QStringList>& veri,
                                                 const QStringList& kolonlar,
                                                 const QString& erisilebilirlik_adi) {
    auto* title = new QLabel(baslik);
    title->setFont(bold_font());
    scroll_layout->addWidget(title);

    auto* table = new QTableWidget(0, int(kolonlar.size()));
    table->setHorizontalHeaderLabels(kolonlar);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // By default Tab moves from cell to cell inside a table. Turned off, it leaves for the next
    // table or button, as the text at the top of the dialog promises, and the arrow keys move
    // between cells.
    table->setTabKeyNavigation(false);
    table->setAccessibleName(erisilebilirlik_adi);
    // An empty part still gets one row, so a screen reader finds a message there and not a silent,
    // empty table.
    if (veri.isEmpty()) {
        table->setRowCount(1);
        table->setItem(0, 0, new QTableWidgetItem(QStringLiteral("Veri bulunamadı.")));
    } else {
        table->setRowCount(int(veri.size()));
        // A row longer than the header list is cut to fit and a shorter one leaves its last cells
        // blank: three cells under two headers show the first two.
        for (int r = 0; r < int(veri.size()); ++r)
            for (int c = 0; c < int(veri[r].size()) && c < table->columnCount(); ++c)
                table->setItem(r, c, new QTableWidgetItem(veri[r][c]));
    }
    // Four tables of at least 200 pixels exceed the dialog's initial height of 650, so the area
    // scrolls and does not squeeze them.
    table->setMinimumHeight(200);
    scroll_layout->addWidget(table);
    scroll_layout->addSpacing(15);
    return table;
}

void ChartSummaryDialog::_excel_indir() {
    // Nothing to export: say so before asking for a path, so no chosen file is replaced by a
    // workbook without sheets.
    if (data_.empty()) {
        prompter().warning(this, QStringLiteral("Uyarı"),
                           QStringLiteral("Dışa aktarılacak veri bulunmuyor."));
        return;
    }
    try {
        const QString path = prompter().save_file_name(this, QStringLiteral("Excel'e Kaydet"),
                                                       QStringLiteral("Grafik_Ozetleri_Erisilebilir.xlsx"),
                                                       QStringLiteral("Excel Dosyaları (*.xlsx)"));
        // An empty path means the save dialog was cancelled, which ends the export without a
        // message.
        if (path.isEmpty())
            return;
        // The sheets are built from the snapshot and not from the widgets, so the "Veri
        // bulunamadı." row of an empty table is not carried over from the screen.
        platform::xlsx::write_workbook(path, services::charts::summary_sheets(data_));
        prompter().information(this, QStringLiteral("Başarılı"),
                               QStringLiteral("Tablolar Excel dosyasına başarıyla aktarıldı!"));
    } catch (const std::exception& e) {
        // Failures from choosing the path, building the sheets or writing the file all end here,
        // and the summary stays open so the export can be tried again.
        prompter().warning(this, QStringLiteral("İndirme Hatası"),
                           QStringLiteral("Excel'e kaydedilirken bir hata oluştu:\n") + core::error_text(e) +
                               QStringLiteral("\nLütfen dosyanın başka bir programda açık olmadığından ve "
                                              "klasöre yazma izniniz olduğundan emin olun."));
    }
}
