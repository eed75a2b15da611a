#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class DatabaseManager;
class QPushButton;
class QTableWidget;
class QTimer;

// "WhatsApp Bildirim Merkezi": the open loans due today or earlier, one row per loan, each with
// a button that opens a ready-written reminder to the family in the browser. Nothing is sent by
// the program itself.
class WhatsAppDialog : public QDialog {
    Q_OBJECT
public:
    explicit WhatsAppDialog(DatabaseManager& db_manager, QWidget* parent = nullptr);

    // Empties and refills the table from the database; every row back to "Bekliyor".
    void load_data();
    // Opens the reminder link of one row, asking for and storing a missing number first. The row
    // reads "Yönlendirildi" once the browser took the link, "Açılamadı" when nothing took it.
    void send_whatsapp_single(int row_idx, qint64 ogrenci_id, const QString& kitap_adi, const QString& tarih);
    // Return or Space on a row: presses that row's button (nothing while it is disabled).
    void press_current_row();
    // Starts the run over every row, one link at a time; while it runs the button stops it.
    void send_all();
    // One step of the run: the next row with a number is opened, rows without one are marked
    // skipped; the step after a sent row waits for the timer.
    void send_next();
    bool sending() const { return next_row_ >= 0; }

    DatabaseManager& db;
    QTableWidget* table = nullptr;
    QPushButton* btn_refresh = nullptr;
    QPushButton* btn_send_all = nullptr;
    QTimer* send_timer = nullptr; // spaces the links of a run one second apart

private:
    void setup_ui();
    void stop_sending();
    void set_buttons_enabled(bool enabled);
    void show_outcome(int row_idx, bool opened);

    // Each row's student, book and due date as loaded; the phone is read from the table when sent.
    struct RowValues {
        qint64 ogrenci_id;
        QString kitap_adi;
        QString tarih;
    };
    QList<RowValues> rows_;
    int next_row_ = -1;
    int run_rows_ = 0;
    int loads_ = 0; // an outcome for the rows of an earlier load is dropped
};
