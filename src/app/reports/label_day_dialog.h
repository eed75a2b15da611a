#pragma once

#include "db/sql.h"

#include <QCheckBox>
#include <QDialog>
#include <QList>

// The choice of registration days for a label sheet: one box per day with its number of copies,
// newest first and only the newest ticked. Each box keeps the stored day in its property
// `sql_tarih` (null for the copies without a day, shown as "Tarihsiz"); the shown text is never
// used for the choice.
class LabelDayDialog : public QDialog {
    Q_OBJECT
public:
    // `days`: rows of (stored day, number of copies) in the order to show them.
    LabelDayDialog(const sql::Rows& days, QWidget* parent);

    // The stored days of the ticked boxes, in box order.
    QList<QVariant> secili_tarihler() const;

    QList<QCheckBox*> checkboxlar;
};
