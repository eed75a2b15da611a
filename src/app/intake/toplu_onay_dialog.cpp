/*
 * Shows the proposed copies in a table and collects the approved ones. populate_table fills the
 * cells from the caller's list; from then on the table holds the shelf codes and ticks as the user
 * changes them, and on_accept reads them back into the list and into final_data. Table row and
 * list index are the same number throughout, so neither side may be sorted or lose a row while the
 * dialog is open. Whether a row can be approved is settled once, in the flags of its tick cell,
 * and the later steps ask row_tick or ticked instead of looking at the status again.
 */
#include "app/intake/toplu_onay_dialog.h"

#include "app/shell/prompter.h"
#include "app/shell/screen_fit.h"
#include "core/text_rules.h"
#include "pages/result_table.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using intake::BulkReviewRow;

namespace {

// The values are column numbers and must follow the order of the header labels in the constructor.
// The first five also index the list from shown_values, so moving a column means changing all
// three places.
enum Column { kaynak, isbn, kitap_adi, yazar, uretilen_id, raf_no, durum, ekle };

QPushButton* described_button(const QString& text, const QString& name, const QString& description) {
    auto* button = new QPushButton(text);
    button->setAccessibleName(name);
    button->setAccessibleDescription(description);
    return button;
}

// Table items are editable by default. Only that flag is cleared, so the cell can still be
// selected and read.
QTableWidgetItem* read_only_item(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

// The texts of columns 0 to 4, with each column's default for a value the row lacks.
QStringList shown_values(const BulkReviewRow& row) {
    // A row without a photo name is shown as a serial entry. A missing book leaves the title
    // empty, and populate_table then names the tick by its row number.
    return {row.foto_adi.value_or(QStringLiteral("Seri Giriş")), row.isbn.value_or(QString()),
            row.book ? row.book->kitap_adi : QString(), row.book ? row.book->yazar : QString(),
            row.kitap_id.value_or(QString())};
}

} // namespace

// Keeps a reference to data_list, not a copy: the caller's list must outlive the dialog and keep
// its length and order until it closes.
TopluOnayDialog::TopluOnayDialog(QList<BulkReviewRow>& data_list, QWidget* parent)
    : QDialog(parent), data(data_list),
      headers({QStringLiteral("Kaynak"), QStringLiteral("ISBN"), QStringLiteral("Kitap Adı"),
               QStringLiteral("Yazar"), QStringLiteral("Üretilen ID"), QStringLiteral("Raf No (GİRİN)"),
               QStringLiteral("Durum"), QStringLiteral("Ekle?")}) {
    setWindowTitle(QStringLiteral("Toplu Kitap Ekleme - Gözden Geçirme Ekranı"));
    setGeometry(150, 150, 1000, 600);
    keep_within_screen(*this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral(
        "Aşağıdaki kitaplar için bilgiler alındı ve ID'ler üretildi.\nLütfen her kitap için bir "
        "'Raf No' girin ve eklemek istediklerinizi [Ekle?] kutucuğu ile onaylayın.")));
    layout->addLayout(build_controls());
    build_table();
    layout->addWidget(table);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttonBox->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Onaylananları Kaydet"));
    buttonBox->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("İptal Et"));
    // Ok leads to on_accept and not straight to accept(), so that a missing shelf code can keep
    // the window open.
    connect(buttonBox, &QDialogButtonBox::accepted, this, &TopluOnayDialog::on_accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttonBox);
    // Needs the table and its columns, so it runs after build_table.
    populate_table();
}

QLayout* TopluOnayDialog::build_controls() {
    select_all_button =
        described_button(QStringLiteral("Tümünü Seç"), QStringLiteral("Tablodaki tüm kitapları seç"),
                         QStringLiteral("Tüm satırlardaki Ekle? kutularını işaretler."));
    deselect_all_button = described_button(QStringLiteral("Tüm Seçimleri Kaldır"),
                                           QStringLiteral("Tablodaki tüm seçimleri kaldır"),
                                           QStringLiteral("Tüm satırlardaki Ekle? kutularını temizler."));
    toplu_raf_giris = new QLineEdit;
    toplu_raf_giris->setPlaceholderText(QStringLiteral("Örn: A-12"));
    toplu_raf_giris->setAccessibleName(QStringLiteral("Toplu raf numarası"));
    toplu_raf_giris->setAccessibleDescription(
        QStringLiteral("İsterseniz tüm seçili kitaplara aynı raf numarasını uygular."));
    toplu_raf_uygula_buton =
        described_button(QStringLiteral("Toplu Raf Uygula"), QStringLiteral("Toplu raf numarasını uygula"),
                         QStringLiteral("Girilen raf numarasını seçili ve uygun satırlara yazar."));
    // The lambdas supply the state. Connected directly, the method would receive the checked
    // argument of clicked, which is false for both of these plain buttons.
    connect(select_all_button, &QPushButton::clicked, this, [this] { toggle_all_checkboxes(true); });
    connect(deselect_all_button, &QPushButton::clicked, this, [this] { toggle_all_checkboxes(false); });
    connect(toplu_raf_uygula_buton, &QPushButton::clicked, this, &TopluOnayDialog::toplu_raf_uygula);

    auto* row = new QHBoxLayout;
    row->addWidget(select_all_button);
    row->addWidget(deselect_all_button);
    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("Tüm seçili kitaplara aynı rafı uygula:")));
    row->addWidget(toplu_raf_giris);
    row->addWidget(toplu_raf_uygula_buton);
    row->addStretch();
    return row;
}

// Sets up the columns only; the rows come with populate_table.
void TopluOnayDialog::build_table() {
    table = new QTableWidget;
    table->setAccessibleName(QStringLiteral("Toplu kitap ekleme onay tablosu"));
    table->setAccessibleDescription(
        QStringLiteral("Her satır bir kitap kaydıdır. Raf numarasını girip Ekle? kutusunu işaretleyin."));
    table->setColumnCount(static_cast<int>(headers.size()));
    table->setHorizontalHeaderLabels(headers);
    table->setTabKeyNavigation(false);
}

void TopluOnayDialog::populate_table() {
    // The rows must exist before setItem can place anything in them.
    table->setRowCount(static_cast<int>(data.size()));
    for (int i = 0; i < data.size(); ++i) {
        const BulkReviewRow& row = data.at(i);
        const QStringList values = shown_values(row);
        for (int column = kaynak; column <= uretilen_id; ++column)
            table->setItem(i, column, read_only_item(values.at(column)));
        // Left editable, unlike the cells around it, for typing the shelf code; one that the row
        // already has is shown to start with.
        table->setItem(i, raf_no, new QTableWidgetItem(row.raf_no.value_or(QString())));

        auto* status = read_only_item(row.durum_mesaji);
        // Decides both the colour of the status and, below, whether the row can be ticked at all.
        const bool found = row.durum == intake::DURUM_BASARILI;
        status->setForeground(found ? Qt::darkGreen : Qt::red);
        table->setItem(i, durum, status);
        // A cell of the row, as the book list's ticks are: Space ticks it where the row is read,
        // and its name says which book it adds.
        const QString title = values.at(kitap_adi);
        // Without a title the row number stands in, counted from 1: the row at index 2 becomes "3.
        // satır".
        QTableWidgetItem* tick = result_table::tick_item(
            title.isEmpty() ? QString::number(i + 1) + QStringLiteral(". satır") : title,
            QStringLiteral("kitabını ekle"));
        // A found book starts out ticked. Any other row loses the checkable flag, which is what
        // row_tick tests, so select-all, the bulk shelf and on_accept all pass it over.
        if (found)
            tick->setCheckState(Qt::Checked);
        else
            tick->setFlags(tick->flags() & ~(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled));
        table->setItem(i, ekle, tick);
    }
    // The widths are fitted once the cells are filled; the title column then takes the space left
    // over.
    table->resizeColumnsToContents();
    table->horizontalHeader()->setSectionResizeMode(kitap_adi, QHeaderView::Stretch);
}

QTableWidgetItem* TopluOnayDialog::row_tick(int row) const {
    QTableWidgetItem* tick = table->item(row, ekle);
    return tick && tick->flags().testFlag(Qt::ItemIsUserCheckable) ? tick : nullptr;
}

// False for a failed row or a missing cell as well, so callers need no test of their own.
bool TopluOnayDialog::ticked(int row) const {
    const QTableWidgetItem* tick = row_tick(row);
    return tick && tick->checkState() == Qt::Checked;
}

// Stripped, so that a cell holding only spaces counts as empty and on_accept asks for a shelf
// code.
QString TopluOnayDialog::shelf_text(int row) const {
    const QTableWidgetItem* item = table->item(row, raf_no);
    return item ? core::py_strip(item->text()) : QString();
}

// Leaves the failed rows alone, since row_tick returns null for them.
void TopluOnayDialog::toggle_all_checkboxes(bool state) {
    for (int row = 0; row < table->rowCount(); ++row)
        if (QTableWidgetItem* tick = row_tick(row))
            tick->setCheckState(state ? Qt::Checked : Qt::Unchecked);
}

void TopluOnayDialog::toplu_raf_uygula() {
    const QString shelf = core::py_strip(toplu_raf_giris->text());
    if (shelf.isEmpty()) {
        prompter().information(this, QStringLiteral("Raf Bilgisi Gerekli"),
                               QStringLiteral("Toplu raf uygulamak için önce bir raf numarası girin."));
        toplu_raf_giris->setFocus();
        return;
    }
    int applied = 0;
    for (int row = 0; row < table->rowCount(); ++row) {
        if (!ticked(row))
            continue;
        // A cell without an item has nothing to put the text on, so it gets one first.
        if (!table->item(row, raf_no))
            table->setItem(row, raf_no, new QTableWidgetItem);
        // Replaces a shelf code typed earlier into a ticked row; rows without a tick keep theirs.
        table->item(row, raf_no)->setText(shelf);
        ++applied;
    }
    // No ticked row means nothing was written, and the user is told the reason instead of a count
    // of 0.
    if (applied == 0) {
        prompter().information(this, QStringLiteral("Seçim Yok"),
                               QStringLiteral("Toplu raf yalnız seçili ve uygun satırlara uygulanır."));
        return;
    }
    prompter().information(this, QStringLiteral("Toplu Raf Uygulandı"),
                           QString::number(applied) + QStringLiteral(" satıra raf numarası uygulandı."));
}

void TopluOnayDialog::on_accept() {
    // An earlier attempt may have stopped halfway. With rows 1 and 2 ticked and no shelf code in
    // row 2, it leaves row 1 in here, and the next attempt would add that row a second time.
    final_data.clear();
    for (int row = 0; row < table->rowCount(); ++row) {
        if (!ticked(row))
            continue;
        const QString shelf = shelf_text(row);
        // The first ticked row without a shelf code ends the attempt. The dialog stays open with
        // its ticks and texts, and the message gives the row number counted from 1.
        if (shelf.isEmpty()) {
            const QTableWidgetItem* id_item = table->item(row, uretilen_id);
            prompter().warning(
                this, QStringLiteral("Eksik Bilgi"),
                QStringLiteral("Lütfen %1. satırdaki (ID: %2) kitap için 'Raf No' girin veya onay "
                               "kutusunu kaldırın.")
                    .arg(QString::number(row + 1), id_item ? id_item->text() : QString()));
            return;
        }
        // Written into the caller's list first, so that the copy taken on the next line carries
        // the shelf code too.
        data[row].raf_no = shelf;
        final_data << data.at(row);
    }
    // Reached only when each ticked row has a shelf code. With no row ticked the dialog is
    // accepted too, and final_data is empty.
    accept();
}
