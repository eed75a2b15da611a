/*
 * Lists the loans to be reminded about and opens a prepared message link for one row or for each
 * row with a number in turn. load_data() fills the table and rows_ in step, so one index serves
 * both. A row's button and the run both end in send_whatsapp_single(), whose answer comes back
 * through a callback to show_outcome(). The run is driven by next_row_, which is -1 while idle,
 * and by a single-shot timer that calls send_next() again after each opened row.
 */
#include "app/fines/whatsapp_dialog.h"

#include "app/shell/accessibility_events.h"
#include "app/shell/prompter.h"
#include "core/py_text.h"
#include "db/database_manager.h"
#include "pages/button_style.h"
#include "platform/desktop_shell.h"
#include "services/parent_reminder.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString send_all_text = QStringLiteral("Tümünü Sırayla Gönder");
const QString stop_text = QStringLiteral("Gönderimi Durdur");

// A cell without an item reads as empty text, so callers treat it like a blank one, for instance
// as a missing phone.
QString cell_text(QTableWidget* table, int row, int column) {
    const QTableWidgetItem* item = table->item(row, column);
    return item ? item->text() : QString();
}

} // namespace

WhatsAppDialog::WhatsAppDialog(DatabaseManager& db_manager, QWidget* parent)
    : QDialog(parent), db(db_manager) {
    setWindowTitle(QStringLiteral("WhatsApp Bildirim Merkezi"));
    resize(900, 600);
    setup_ui();
    load_data();
}

void WhatsAppDialog::setup_ui() {
    auto* layout = new QVBoxLayout(this);
    auto* note = new QLabel(
        QStringLiteral("📢 Bu ekran sadece 'Geciken' ve 'Bugün İade Edilmesi Gereken' kitapları listeler."));
    note->setStyleSheet(QStringLiteral("font-weight: bold; color: #e74c3c; margin-bottom: 10px;"));
    layout->addWidget(note);

    table = new QTableWidget(0, 6);
    table->setHorizontalHeaderLabels({QStringLiteral("Öğrenci"), QStringLiteral("Kitap"),
                                      QStringLiteral("Son Teslim"), QStringLiteral("Veli Telefon"),
                                      QStringLiteral("Durum"), QStringLiteral("İşlem")});
    table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    table->horizontalHeader()->setSectionResizeMode(4, QHeaderView::ResizeToContents);
    // Each text on one line, in a row as high as the font with its accents (the dots of "Ö"):
    // a wrapped name in a row of fixed height lost its last line and the dots.
    table->setWordWrap(false);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->setTabKeyNavigation(false);
    table->setAccessibleName(QStringLiteral("WhatsApp Bildirim Tablosu"));
    table->setAccessibleDescription(QStringLiteral(
        "Geciken veya bugün teslim edilmesi gereken kitapları gösterir. Satır içindeki mesaj gönder "
        "butonlarıyla işlem yapabilirsiniz."));
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        auto* shortcut = new QShortcut(QKeySequence(key), table);
        // With this context the keys act only while the table itself has the focus, so Return and
        // Space keep their usual meaning on the buttons below it.
        shortcut->setContext(Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, this, &WhatsAppDialog::press_current_row);
    }
    layout->addWidget(table);

    auto* buttons = new QHBoxLayout;
    btn_refresh = new QPushButton(QStringLiteral("Listeyi Yenile"));
    btn_refresh->setAccessibleName(QStringLiteral("Listeyi Yenile"));
    btn_refresh->setAccessibleDescription(
        QStringLiteral("WhatsApp bildirim listesini veritabanından tekrar oluşturur."));
    btn_send_all = new QPushButton(send_all_text);
    btn_send_all->setStyleSheet(coloured_button_style(
        QStringLiteral("background-color: #27ae60; color: white; font-weight: bold; padding: 10px;")));
    btn_send_all->setAccessibleName(QStringLiteral("Tümüne Mesaj Gönder"));
    btn_send_all->setAccessibleDescription(
        QStringLiteral("Listede görünen tüm numaralara sırayla WhatsApp mesaj gönderme penceresi açar."));
    buttons->addWidget(btn_refresh);
    buttons->addStretch();
    buttons->addWidget(btn_send_all);
    layout->addLayout(buttons);

    // Single shot, because send_next() starts it again after each row it sends; a run that has
    // ended therefore leaves no tick behind.
    send_timer = new QTimer(this);
    send_timer->setSingleShot(true);
    send_timer->setInterval(1000);
    connect(send_timer, &QTimer::timeout, this, &WhatsAppDialog::send_next);
    connect(btn_refresh, &QPushButton::clicked, this, &WhatsAppDialog::load_data);
    // One button starts and stops the run, and sending() decides which; its text is switched in
    // set_buttons_enabled().
    connect(btn_send_all, &QPushButton::clicked, this, [this] { sending() ? stop_sending() : send_all(); });
}

// Removing the rows also deletes their buttons, and with them the row numbers captured in the
// click handlers. loads_ is raised in the same call, so link answers still on their way for the
// old rows no longer match.
void WhatsAppDialog::load_data() {
    table->setRowCount(0);
    rows_.clear();
    ++loads_;
    for (const sql::Row& row : db.get_whatsapp_list()) {
        const int r = table->rowCount();
        table->insertRow(r);
        const qint64 ogrenci_id = row[u"ogrenci_id"].toLongLong();
        const QString kitap_adi = row[u"kitap_adi"].toString();
        const QString tarih = row[u"son_teslim_tarihi"].toString();
        // A NULL phone becomes an empty cell, the state that makes a single send ask for the
        // number and a run skip the row.
        const QString phone =
            core::is_none(row[u"veli_telefon"]) ? QString() : row[u"veli_telefon"].toString();
        const QStringList cells{row[u"ad"].toString() + u' ' + row[u"soyad"].toString() +
                                    QStringLiteral(" (") + row[u"sinif"].toString() + u')',
                                kitap_adi, tarih, phone, QStringLiteral("Bekliyor")};
        for (int c = 0; c < cells.size(); ++c)
            table->setItem(r, c, new QTableWidgetItem(cells[c]));
        auto* button = new QPushButton(QStringLiteral("Mesaj Gönder"));
        button->setCursor(Qt::PointingHandCursor);
        // Read with its row and pressed from it (Return or Space), instead of one Tab stop per
        // row whose name says nothing of the row.
        const QString action =
            cells[0] + QStringLiteral(" için ") + kitap_adi + QStringLiteral(" hatırlatmasını gönder");
        button->setAccessibleName(action);
        // Without focus of its own the button leaves the focus on the table, where the two
        // shortcuts work.
        button->setFocusPolicy(Qt::NoFocus);
        // The button covers this cell, so the item beneath carries the accessible text that
        // belongs to the row. It is not editable, so no editor can open under the button.
        auto* action_cell = new QTableWidgetItem;
        action_cell->setFlags(action_cell->flags() & ~Qt::ItemIsEditable);
        action_cell->setData(Qt::AccessibleTextRole, action);
        action_cell->setData(Qt::AccessibleDescriptionRole,
                             QStringLiteral("Satırda Enter veya Boşluk tuşu mesajı gönderir."));
        table->setItem(r, 5, action_cell);
        // The values are captured by copy, since the loop variables are gone when the button is
        // pressed. The row number stays right because rows are added only at the end and removed
        // only all together.
        connect(button, &QPushButton::clicked, this, [this, r, ogrenci_id, kitap_adi, tarih] {
            send_whatsapp_single(r, ogrenci_id, kitap_adi, tarih);
        });
        table->setCellWidget(r, 5, button);
        // Appended once per inserted row, in the same order; send_next() relies on rows_[row]
        // being the loan shown in that table row.
        rows_ << RowValues{ogrenci_id, kitap_adi, tarih};
    }
    table->resizeColumnsToContents();
}

void WhatsAppDialog::press_current_row() {
    // With no current row, cellWidget() gives null, the cast stays null and the key does nothing.
    if (auto* button = qobject_cast<QPushButton*>(table->cellWidget(table->currentRow(), 5)))
        button->click();
}

void WhatsAppDialog::send_whatsapp_single(int row_idx, qint64 ogrenci_id, const QString& kitap_adi,
                                          const QString& tarih) {
    // The number comes from the cell and not from rows_, so one entered at the prompt is used for
    // the next message without a reload.
    QString phone = cell_text(table, row_idx, 3).trimmed();
    if (phone.isEmpty()) {
        QInputDialog ask(this);
        ask.setWindowTitle(QStringLiteral("Telefon Eksik"));
        ask.setLabelText(QStringLiteral("⚠️ Bu öğrencinin (") + cell_text(table, row_idx, 0) +
                         QStringLiteral(") numarası kayıtlı değil.\nLütfen numarayı giriniz (Veritabanına "
                                        "kaydedilecek):"));
        ask.setTextValue(QString());
        // A blank answer is a cancel: it must not overwrite a stored number with nothing.
        if (prompter().exec(ask) != QDialog::Accepted || ask.textValue().trimmed().isEmpty())
            return;
        phone = ask.textValue().trimmed();
        // Stored before the link is built, so the number is kept even if the link then proves
        // invalid. The cell is updated too, which spares a second question for this row.
        db.update_student_phone(ogrenci_id, phone);
        table->item(row_idx, 3)->setText(phone);
    }
    const QString text = services::parent_reminder::message(cell_text(table, row_idx, 0), kitap_adi, tarih);
    const QUrl url =
        services::parent_reminder::link(services::parent_reminder::international_number(phone), text);
    // No outcome is recorded on this path: the row keeps the status it had, and the message box
    // carries the error.
    if (!url.isValid()) {
        prompter().warning(this, QStringLiteral("Hata"),
                           QStringLiteral("WhatsApp açılamadı: ") + url.errorString());
        return;
    }
    // The load number is copied now and compared when the answer arrives. After a reload the same
    // row_idx could be another loan, or lie past the end, where show_outcome() would find no
    // status item.
    platform::desktop_shell().open_url(url, this, [this, row_idx, load = loads_](bool opened) {
        if (load == loads_)
            show_outcome(row_idx, opened);
    });
}

void WhatsAppDialog::show_outcome(int row_idx, bool opened) {
    QTableWidgetItem* status = table->item(row_idx, 4);
    status->setText(opened ? QStringLiteral("Yönlendirildi") : QStringLiteral("Açılamadı"));
    status->setForeground(opened ? QColor(Qt::darkGreen) : QColor(Qt::red));
    // The row's new state is shown away from the focus, which readers do not follow: say it.
    post_accessibility_announcement(table, cell_text(table, row_idx, 0) + QStringLiteral(" için ") +
                                               cell_text(table, row_idx, 1) +
                                               QStringLiteral(" hatırlatması: ") + status->text() + u'.');
}

void WhatsAppDialog::send_all() {
    if (sending())
        return;
    // The row count is fixed at the start, and next_row_ = 0 is what makes sending() true; it must
    // be set before send_next(), whose loop tests it. With an empty table the loop body never runs
    // and stop_sending() restores the buttons at once.
    run_rows_ = table->rowCount();
    next_row_ = 0;
    set_buttons_enabled(false);
    send_next();
}

// Handles at most one row with a number per call. With three rows and no number in the second, the
// first call opens row 0 and starts the timer, the second marks row 1 as skipped and opens row 2,
// and the third finds next_row_ at 3 and ends the run.
void WhatsAppDialog::send_next() {
    while (sending() && next_row_ < run_rows_) {
        // Moved on before the row is handled, so a row that is skipped or whose link fails is not
        // tried again in this run.
        const int row = next_row_++;
        // The same blank test as in send_whatsapp_single(), made first so that an unattended run
        // never stops at the prompt for a number. Skipped rows cost no waiting time.
        if (cell_text(table, row, 3).trimmed().isEmpty()) {
            table->item(row, 4)->setText(QStringLiteral("Tel Yok - Atlandı"));
            continue;
        }
        const RowValues& values = rows_[row];
        send_whatsapp_single(row, values.ogrenci_id, values.kitap_adi, values.tarih);
        // Started after the send returns, so a warning box shown for a bad link delays the next
        // row until it is closed.
        send_timer->start();
        return;
    }
    stop_sending();
}

// Serves both the stop button and the natural end. Stopping the timer cancels the pending step,
// and -1 makes sending() false. Statuses already written stay, and a later run begins again at row
// 0.
void WhatsAppDialog::stop_sending() {
    send_timer->stop();
    next_row_ = -1;
    set_buttons_enabled(true);
}

// While a run reads the rows it counted, nothing may rebuild the table or press a row twice.
void WhatsAppDialog::set_buttons_enabled(bool enabled) {
    btn_refresh->setEnabled(enabled);
    // The run's own button is left enabled and only renamed, since it is the way to stop.
    btn_send_all->setText(enabled ? send_all_text : stop_text);
    for (int r = 0; r < table->rowCount(); ++r)
        if (QWidget* button = table->cellWidget(r, 5))
            button->setEnabled(enabled);
}
