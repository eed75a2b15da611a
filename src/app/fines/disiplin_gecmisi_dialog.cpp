#include "app/fines/disiplin_gecmisi_dialog.h"

#include "app/shell/prompter.h"
#include "core/output.h"
#include "db/database_manager.h"
#include "pages/button_style.h"
#include "platform/xlsx_writer.h"
#include "services/discipline_ledger.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QTableWidget* ledger_table(const QStringList& headers, int stretched) {
    auto* table = new QTableWidget;
    table->setColumnCount(int(headers.size()));
    table->setHorizontalHeaderLabels(headers);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    table->horizontalHeader()->setSectionResizeMode(stretched, QHeaderView::Stretch);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setAlternatingRowColors(true);
    table->setTabKeyNavigation(false);
    return table;
}

QTableWidgetItem* item(const discipline::Cell& cell) {
    auto* result = new QTableWidgetItem(cell.text);
    if (!cell.colour.isEmpty())
        result->setForeground(QColor(cell.colour));
    return result;
}

// Fills the table in one pass with painting held, so a ledger of a whole school appears at once.
void fill(QTableWidget* table, const sql::Rows& rows, bool with_student) {
    table->setUpdatesEnabled(false);
    table->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const discipline::LedgerLine line = discipline::ledger_line(rows[r]);
        QList<discipline::Cell> cells{{line.islem_tarihi, {}}};
        if (with_student)
            cells << discipline::Cell{line.okul_no, {}} << discipline::Cell{line.ad_soyad, {}};
        cells << discipline::Cell{line.islem_tipi, {}} << discipline::Cell{line.aciklama, {}} << line.xp_cell
              << line.charge_cell << line.payment_cell;
        for (int c = 0; c < cells.size(); ++c)
            table->setItem(r, c, item(cells[c]));
    }
    table->setUpdatesEnabled(true);
}

} // namespace

DisiplinGecmisiDialog::DisiplinGecmisiDialog(DatabaseManager& db_manager, qint64 ogrenci_id_,
                                             const QString& ogr_ad, QWidget* parent)
    : QDialog(parent), db(db_manager), ogrenci_id(ogrenci_id_) {
    setWindowTitle(QStringLiteral("Disiplin Sicili - ") + ogr_ad);
    resize(650, 400);
    auto* layout = new QVBoxLayout(this);
    tablo = ledger_table({QStringLiteral("İşlem Tarihi"), QStringLiteral("İşlem Türü"),
                          QStringLiteral("Açıklama"), QStringLiteral("S. XP"),
                          QStringLiteral("Yansıyan Ceza"), QStringLiteral("Alınan Ödeme")},
                         2);
    layout->addWidget(tablo);
    btn_kapat = new QPushButton(QStringLiteral("Kapat"));
    layout->addWidget(btn_kapat, 0, Qt::AlignRight);
    connect(btn_kapat, &QPushButton::clicked, this, &QDialog::reject);
    fill(tablo, db.get_disiplin_gecmisi(ogrenci_id), false);
}

TumDisiplinGecmisiDialog::TumDisiplinGecmisiDialog(DatabaseManager& db_manager, QWidget* parent)
    : QDialog(parent), db(db_manager) {
    setWindowTitle(QStringLiteral("Tüm Disiplin ve Ceza Geçmişi"));
    resize(850, 500);
    auto* layout = new QVBoxLayout(this);
    tablo =
        ledger_table({QStringLiteral("İşlem Tarihi"), QStringLiteral("Okul No"), QStringLiteral("Ad Soyad"),
                      QStringLiteral("İşlem Türü"), QStringLiteral("Açıklama"), QStringLiteral("S. XP"),
                      QStringLiteral("Yansıyan Ceza"), QStringLiteral("Alınan Ödeme")},
                     4);
    layout->addWidget(tablo);
    auto* buttons = new QHBoxLayout;
    btn_excel = new QPushButton(QStringLiteral("Excel'e Aktar"));
    btn_excel->setStyleSheet(
        coloured_button_style(QStringLiteral("background-color: #27ae60; color: white;")));
    btn_kapat = new QPushButton(QStringLiteral("Kapat"));
    buttons->addWidget(btn_excel);
    buttons->addStretch();
    buttons->addWidget(btn_kapat);
    layout->addLayout(buttons);
    connect(btn_excel, &QPushButton::clicked, this, &TumDisiplinGecmisiDialog::disa_aktar_excel);
    connect(btn_kapat, &QPushButton::clicked, this, &QDialog::reject);
    kayitlar = db.get_tum_disiplin_gecmisi();
    fill(tablo, kayitlar, true);
}

void TumDisiplinGecmisiDialog::disa_aktar_excel() {
    if (kayitlar.isEmpty()) {
        prompter().warning(this, QStringLiteral("Uyarı"),
                           QStringLiteral("Dışa aktarılacak kayıt bulunmuyor."));
        return;
    }
    const QString path = prompter().save_file_name(this, QStringLiteral("Excel Olarak Kaydet"),
                                                   QStringLiteral("Disiplin_Kayitlari.xlsx"),
                                                   QStringLiteral("Excel Dosyaları (*.xlsx)"));
    if (path.isEmpty())
        return;
    try {
        platform::xlsx::write_workbook(path, discipline::ledger_sheets(kayitlar));
        prompter().information(this, QStringLiteral("Başarılı"),
                               QStringLiteral("Kayıtlar başarıyla excel'e kaydedildi:\n") + path);
    } catch (const std::exception& e) {
        prompter().critical(this, QStringLiteral("Hata"),
                            QStringLiteral("Dışa aktarma hatası: ") + core::error_text(e));
    }
}
