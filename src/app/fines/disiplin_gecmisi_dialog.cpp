/*
 * Shows discipline records in a read-only table, either for one student or for all of them. Both
 * dialogs load their rows while being built, pass them to a shared table builder and then widen
 * themselves to fit the columns, which must come after the layout and the table exist. The dialog
 * for all students also keeps its rows as a member, and the export writes from that copy without
 * asking the database again.
 */
#include "app/fines/disiplin_gecmisi_dialog.h"

#include "app/fines/ledger_model.h"
#include "app/shell/long_work.h"
#include "app/shell/prompter.h"
#include "core/output.h"
#include "db/database_manager.h"
#include "pages/button_style.h"
#include "platform/xlsx_writer.h"
#include "services/discipline_ledger.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The same table in both dialogs: columns the user can widen, the description taking the rest,
// nothing editable, whole rows selected, and Tab leaving the table.
QTableView* ledger_table(const sql::Rows& rows, bool with_student, QWidget* owner) {
    auto* table = new QTableView;
    // A view does not own its model, so the dialog is made its parent and deletes it.
    table->setModel(new LedgerModel(rows, with_student, owner));
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // The description is column 4 when the student columns are present and column 2 otherwise; the
    // constructors pass the same numbers to widen_for_columns. This line follows the call for all
    // sections, which would otherwise undo it, and needs the model in place so that the column
    // exists.
    table->horizontalHeader()->setSectionResizeMode(with_student ? 4 : 2, QHeaderView::Stretch);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setAlternatingRowColors(true);
    table->setTabKeyNavigation(false);
    table->resizeColumnsToContents();
    return table;
}

// The columns are as wide as their texts, so the dialog widens, within its screen, until the
// description keeps a readable width beside them (at its opening size it was a sliver).
void widen_for_columns(QDialog* dialog, QTableView* table, int description_column) {
    constexpr int widest_description = 480;
    // The width wanted for the description is its longest text, capped at 480 but never below its
    // header. With a header of 90, a text of 900 gives 480 and a text of 40 gives 90. The cast is
    // needed because QTableView makes sizeHintForColumn protected, while the base class has it
    // public; the virtual call still reaches the table's version.
    const int description =
        std::max(table->horizontalHeader()->sectionSizeHint(description_column),
                 std::min(static_cast<QAbstractItemView*>(table)->sizeHintForColumn(description_column),
                          widest_description));
    // Starts with what surrounds the columns: the row header, the frame on both sides and room for
    // a vertical scroll bar, counted whether or not one is visible.
    int needed = table->verticalHeader()->sizeHint().width() + 2 * table->frameWidth() +
                 table->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + description;
    for (int c = 0; c < table->model()->columnCount(); ++c)
        if (c != description_column)
            needed += table->columnWidth(c);
    // The dialog must already have its layout here, because the margins are read from it.
    const QMargins margins = dialog->layout()->contentsMargins();
    needed += margins.left() + margins.right();
    const int room = dialog->screen()->availableGeometry().width();
    // The dialog never shrinks. At 650 wide on a screen with 1920 available, a need of 900 gives
    // 900 and a need of 500 stays at 650. Taking the larger of screen and current width as the
    // upper bound keeps it from falling below the lower one, which std::clamp does not allow.
    dialog->resize(std::clamp(needed, dialog->width(), std::max(room, dialog->width())), dialog->height());
}

} // namespace

DisiplinGecmisiDialog::DisiplinGecmisiDialog(DatabaseManager& db_manager, qint64 ogrenci_id_,
                                             const QString& ogr_ad, QWidget* parent)
    : QDialog(parent), db(db_manager), ogrenci_id(ogrenci_id_) {
    setWindowTitle(QStringLiteral("Disiplin Sicili - ") + ogr_ad);
    resize(650, 400);
    auto* layout = new QVBoxLayout(this);
    tablo = ledger_table(db.get_disiplin_gecmisi(ogrenci_id), false, this);
    layout->addWidget(tablo);
    btn_kapat = new QPushButton(QStringLiteral("Kapat"));
    layout->addWidget(btn_kapat, 0, Qt::AlignRight);
    connect(btn_kapat, &QPushButton::clicked, this, &QDialog::reject);
    widen_for_columns(this, tablo, 2);
}

// Reads the whole ledger and delegates, so both ways of opening the dialog build the same window.
TumDisiplinGecmisiDialog::TumDisiplinGecmisiDialog(DatabaseManager& db_manager, QWidget* parent)
    : TumDisiplinGecmisiDialog(db_manager, db_manager.get_tum_disiplin_gecmisi(), parent) {}

TumDisiplinGecmisiDialog::TumDisiplinGecmisiDialog(DatabaseManager& db_manager, sql::Rows rows,
                                                   QWidget* parent)
    : QDialog(parent), db(db_manager), kayitlar(std::move(rows)) {
    setWindowTitle(QStringLiteral("Tüm Disiplin ve Ceza Geçmişi"));
    resize(850, 500);
    auto* layout = new QVBoxLayout(this);
    // The table is built from the member, because the parameter has already been moved from.
    tablo = ledger_table(kayitlar, true, this);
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
    widen_for_columns(this, tablo, 4);
}

void TumDisiplinGecmisiDialog::disa_aktar_excel() {
    // Checked before the file prompt, so nobody picks a path for an export that would have no
    // records.
    if (kayitlar.isEmpty()) {
        prompter().warning(this, QStringLiteral("Uyarı"),
                           QStringLiteral("Dışa aktarılacak kayıt bulunmuyor."));
        return;
    }
    const QString path = prompter().save_file_name(this, QStringLiteral("Excel Olarak Kaydet"),
                                                   QStringLiteral("Disiplin_Kayitlari.xlsx"),
                                                   QStringLiteral("Excel Dosyaları (*.xlsx)"));
    // An empty path means that the prompt was cancelled; this ends quietly, without a message.
    if (path.isEmpty())
        return;
    try {
        // Years of a school's records take a second or more to write: off the window's thread,
        // under a busy dialog, while the window keeps answering.
        LongWork work(*this, QStringLiteral("Excel'e Aktar"), QStringLiteral("Kayıtlar yazılıyor..."));
        // The job gets its own copy of the rows but only a reference to the path, so run_on_worker
        // must not return while the job is still running.
        work.run_on_worker([&path, rows = kayitlar] {
            platform::xlsx::write_workbook(path, discipline::ledger_sheets(rows));
        });
        prompter().information(this, QStringLiteral("Başarılı"),
                               QStringLiteral("Kayıtlar başarıyla excel'e kaydedildi:\n") + path);
    } catch (const std::exception& e) {
        // A failed export leaves the dialog and its rows as they were, so it can be tried again
        // with another path.
        prompter().critical(this, QStringLiteral("Hata"),
                            QStringLiteral("Dışa aktarma hatası: ") + core::error_text(e));
    }
}
