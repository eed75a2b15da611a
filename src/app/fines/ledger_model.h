#pragma once

#include "db/sql.h"
#include "services/discipline_ledger.h"

#include <QAbstractTableModel>

#include <vector>

// The ledger rows of a history dialog as a read-only table model: a row's cells are made only
// when the view first asks for them (then kept: sizing the columns asks each cell of a thousand
// rows several times), so a whole school's ledger opens at once.
class LedgerModel : public QAbstractTableModel {
    Q_OBJECT
public:
    LedgerModel(const sql::Rows& rows, bool with_student, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const discipline::Cell& cell(int row, int column) const;

    sql::Rows rows_;
    mutable std::vector<QList<discipline::Cell>> cells_; // a row's cells, empty until asked for
    bool with_student_;
    QStringList headers_;
};
