/*
 * Presents ledger rows to a view, turning a raw row into display cells through
 * discipline::ledger_line at its first lookup. The constructor fixes the column layout once, with
 * or without the two student columns, and cell() fills a row in that same order, so a column
 * number means the same in headers_ and in cells_. data() and headerData() answer from those two.
 */
#include "app/fines/ledger_model.h"

#include <QColor>

// cells_ gets one empty list per row here and is never resized, so cell() can index it by row
// number.
LedgerModel::LedgerModel(const sql::Rows& rows, bool with_student, QObject* parent)
    : QAbstractTableModel(parent), rows_(rows), cells_(std::size_t(rows.size())),
      with_student_(with_student) {
    headers_ << QStringLiteral("İşlem Tarihi");
    if (with_student)
        headers_ << QStringLiteral("Okul No") << QStringLiteral("Ad Soyad");
    headers_ << QStringLiteral("İşlem Türü") << QStringLiteral("Açıklama") << QStringLiteral("S. XP")
             << QStringLiteral("Yansıyan Ceza") << QStringLiteral("Alınan Ödeme");
}

// The order of the appends must follow headers_: without student columns column 1 is "İşlem Türü",
// with them it is "Okul No" and the type moves to column 3.
const discipline::Cell& LedgerModel::cell(int row, int column) const {
    QList<discipline::Cell>& cells = cells_[std::size_t(row)];
    if (cells.isEmpty()) {
        const discipline::LedgerLine line = discipline::ledger_line(rows_[row]);
        cells << discipline::Cell{line.islem_tarihi, {}};
        if (with_student_)
            cells << discipline::Cell{line.okul_no, {}} << discipline::Cell{line.ad_soyad, {}};
        cells << discipline::Cell{line.islem_tipi, {}} << discipline::Cell{line.aciklama, {}} << line.xp_cell
              << line.charge_cell << line.payment_cell;
    }
    return cells[column];
}

int LedgerModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int LedgerModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(headers_.size());
}

QVariant LedgerModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ForegroundRole))
        return {};
    const discipline::Cell& shown = cell(index.row(), index.column());
    if (role == Qt::DisplayRole)
        return shown.text;
    // An empty colour returns an invalid QVariant, which leaves the view its own text colour.
    return shown.colour.isEmpty() ? QVariant() : QVariant(QColor(shown.colour));
}

QVariant LedgerModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    return orientation == Qt::Horizontal ? QVariant(headers_.value(section)) : QVariant(section + 1);
}
