#pragma once

#include "services/intake_review_rows.h"

#include <QDialog>
#include <QStringList>

class QDialogButtonBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

// The review before the photo and serial intakes add anything: one table row per proposed copy,
// a shelf code per copy (or one for every ticked copy) and a tick for each copy to add. Failed
// rows show their reason and cannot be ticked. It adds nothing itself: confirming hands back the
// ticked rows with their shelf codes.
class TopluOnayDialog : public QDialog {
    Q_OBJECT
public:
    // `data_list` is the caller's own list: table row i shows row i, and confirming writes the
    // shelf codes into the approved rows of that list.
    TopluOnayDialog(QList<intake::BulkReviewRow>& data_list, QWidget* parent);

    // The approved rows in table order, each with its shelf code; meaningful once accepted.
    const QList<intake::BulkReviewRow>& get_onaylanan_veriler() const { return final_data; }

    void populate_table();
    void toggle_all_checkboxes(bool state);
    void toplu_raf_uygula();
    void on_accept();

    QList<intake::BulkReviewRow>& data;
    QList<intake::BulkReviewRow> final_data;
    const QStringList headers;

    QPushButton* select_all_button = nullptr;
    QPushButton* deselect_all_button = nullptr;
    QLineEdit* toplu_raf_giris = nullptr;
    QPushButton* toplu_raf_uygula_buton = nullptr;
    QTableWidget* table = nullptr;
    QDialogButtonBox* buttonBox = nullptr;

private:
    QLayout* build_controls();
    void build_table();
    // The row's tick cell; none for a failed row, which cannot be ticked.
    QTableWidgetItem* row_tick(int row) const;
    bool ticked(int row) const;
    QString shelf_text(int row) const;
};
