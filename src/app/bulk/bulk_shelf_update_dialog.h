#pragma once

#include <QDialog>
#include <QStringList>

#include <memory>

class BookService;
class DatabaseManager;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The shelf-change station: the librarian scans the barcodes (inventory ids) of the copies that
// move, one after another, sees each copy's title and present shelf, types the new shelf once
// and moves every queued copy in one confirmed step. Only reads the database until that step.
// Row i of `barcode_list` always shows entry i of `barcodes`.
//
// Feedback goes to the status line and, when the parent is the main window, to its screen-reader
// announcer. Opened by AnaPencere::islem_toplu_raf_degistir; accepted only after a move.
class BulkShelfUpdateDialog : public QDialog {
    Q_OBJECT
public:
    explicit BulkShelfUpdateDialog(DatabaseManager& db_manager, QWidget* parent = nullptr);
    ~BulkShelfUpdateDialog() override;

    // The status line's text, also spoken through the main window when it is the parent.
    void announce(const QString& message);
    // Takes the scan in the barcode field into the queue (one lookup per new barcode).
    void add_barcode();
    void remove_selected();
    void clear_list();
    // Asks, then moves every queued copy to the typed shelf; accepts the dialog on success.
    void update_shelves();

    DatabaseManager& db;
    std::unique_ptr<BookService> book_service;
    // Trimmed, upper-cased barcodes in scan order, each once.
    QStringList barcodes;

    QLineEdit* barcode_input = nullptr;
    QLineEdit* shelf_input = nullptr;
    QLabel* status_label = nullptr;
    QListWidget* barcode_list = nullptr;
    QPushButton* remove_button = nullptr;
    QPushButton* clear_button = nullptr;
    QPushButton* update_button = nullptr;

private:
    void _build_form();
    void _build_buttons();
    // The list row of a newly queued barcode and the text announced for it, `count` barcodes
    // queued once it joins.
    std::pair<QString, QString> _describe_new_barcode(const QString& barcode, qsizetype count);
};
