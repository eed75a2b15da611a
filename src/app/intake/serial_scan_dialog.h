#pragma once

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// The scanning window of the serial ISBN mode: a barcode scanner types each code and Enter into
// the field; the dialog counts the scans per code, confirms each with a two-tone chime and a
// screen-reader announcement, and undoes the newest scan on request. No button takes the
// scanner's Enter, and Tab leaves the table instead of walking its cells.
class SerialScanDialog : public QDialog {
    Q_OBJECT
public:
    // Scanned code and how often, in the order the codes entered (a code undone to nothing and
    // scanned again enters at the end).
    using ScannedCodes = QList<QPair<QString, int>>;

    explicit SerialScanDialog(QWidget* parent = nullptr);

    const ScannedCodes& get_data() const { return scanned_data; }

    void on_barcode_scanned();
    void undo_last_scan();
    void play_success_sound();
    void update_table_ui(const QString& barcode, int count, bool is_new);
    void remove_row_from_ui(const QString& barcode);
    void announce_accessibility(const QString& text);

    ScannedCodes scanned_data;
    QStringList scan_history; // the undo stack, oldest first

    QLabel* lbl_info = nullptr;
    QLineEdit* isbn_input = nullptr;
    QTableWidget* table = nullptr;
    QPushButton* btn_undo = nullptr;
    QPushButton* btn_finish = nullptr;
    QPushButton* btn_cancel = nullptr;

private:
    void build_table();
    QLayout* build_buttons();
    // The place of `barcode` in scanned_data, or -1; its table row, or -1.
    qsizetype code_index(const QString& barcode) const;
    int table_row(const QString& barcode) const;
};
