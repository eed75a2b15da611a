/*
 * Collects a message in a modal form, appends it to a local log and then opens a mail link that
 * carries the same text. The two steps are independent: a failed log entry does not stop the mail.
 * The answer about the link arrives in a callback, which frees the send button and passes both
 * outcomes to show_outcome. Only an opened link closes the dialog as accepted; otherwise it stays
 * open with the text in place.
 */
#include "app/dashboard/feedback_dialog.h"

#include "app/shell/prompter.h"
#include "core/clock.h"
#include "core/output.h"
#include "core/text_rules.h"
#include "platform/desktop_shell.h"
#include "services/feedback_message.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

FeedbackDialog::FeedbackDialog(QWidget* parent, QString support_address)
    : QDialog(parent), support_address_(std::move(support_address)) {
    setWindowTitle(QStringLiteral("Geliştiriciye Öneri / Hata Bildirimi"));
    resize(500, 400);
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    auto* info = new QLabel(QStringLiteral("Görüşleriniz bizim için değerli. Lütfen aşağıya yazınız:"));
    info->setStyleSheet(QStringLiteral("font-weight: bold; color: #555;"));
    layout->addWidget(info);

    text_edit = new QTextEdit;
    text_edit->setPlaceholderText(QStringLiteral("Mesajınızı buraya yazın..."));
    // Without this, Tab would insert a tab character and keyboard users could not move from the
    // editor to the buttons.
    text_edit->setTabChangesFocus(true);
    text_edit->setAccessibleName(QStringLiteral("Öneri Yazma Alanı"));
    text_edit->setAccessibleDescription(
        QStringLiteral("Buraya görüş ve önerilerinizi yazabilirsiniz. Yazdıktan sonra Tab tuşu ile Gönder "
                       "butonuna geçebilirsiniz."));
    text_edit->setStyleSheet(QStringLiteral(
        "QTextEdit { border: 2px solid #ccc; border-radius: 8px; padding: 10px; font-size: 14px; }\n"
        "QTextEdit:focus { border: 2px solid #3498db; }"));
    layout->addWidget(text_edit);

    auto* cancel = new QPushButton(QStringLiteral("İptal"));
    cancel->setCursor(Qt::PointingHandCursor);
    cancel->setAccessibleName(QStringLiteral("İptal Butonu"));
    cancel->setStyleSheet(QStringLiteral(
        "QPushButton { background-color: #dee2e6; color: #333; padding: 12px; border-radius: 6px; }\n"
        "QPushButton:hover { background-color: #ced4da; }"));
    // Cancelling drops the text: nothing is logged or mailed on this path.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    btn_send = new QPushButton(QStringLiteral("GÖNDER"));
    btn_send->setCursor(Qt::PointingHandCursor);
    btn_send->setAccessibleName(QStringLiteral("Gönder Butonu"));
    btn_send->setAccessibleDescription(
        QStringLiteral("Yazdığınız öneriyi gönderir ve mail programını açar."));
    btn_send->setStyleSheet(QStringLiteral(
        "QPushButton { background-color: #0d6efd; color: white; font-weight: bold; padding: 12px; "
        "border-radius: 6px; font-size: 15px; }\n"
        "QPushButton:hover { background-color: #0b5ed7; }"));
    connect(btn_send, &QPushButton::clicked, this, &FeedbackDialog::send_feedback);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(btn_send);
    layout->addLayout(buttons);
    // The editor takes the focus, so typing can start as soon as the dialog opens.
    text_edit->setFocus();
}

QString FeedbackDialog::default_support_address() {
    // The macro has to expand to a quoted string literal at build time, since QStringLiteral does
    // not accept a runtime value.
    return QStringLiteral(SELVOR_SUPPORT_MAIL);
}

void FeedbackDialog::send_feedback() {
    // Surrounding whitespace is removed first, so a message of spaces and line breaks counts as
    // empty. The stripped text is what both the log and the mail receive.
    const QString message = core::py_strip(text_edit->toPlainText());
    if (message.isEmpty()) {
        prompter().warning(this, QStringLiteral("Uyarı"), QStringLiteral("Lütfen bir mesaj yazınız."));
        return;
    }
    // The log is written before the mail link is opened. An empty return means success; any other
    // text is the reason for the failure, which is printed and remembered as a flag.
    const QString failure = services::feedback::append_entry(
        services::feedback::LOG_FILE_NAME, services::feedback::log_entry(core::clock().now(), message));
    if (!failure.isEmpty())
        core::print_line(QStringLiteral("Log hatası: ") + failure);

    // The link must arrive percent-encoded already: strict mode rejects malformed input instead of
    // repairing it.
    const QUrl link =
        QUrl::fromEncoded(services::feedback::mail_link(support_address_, message), QUrl::StrictMode);
    // Until the mail program has answered, a second press would send the message twice.
    btn_send->setEnabled(false);
    // The log result is captured by value because the callback may run after this function has
    // returned and its locals are gone.
    platform::desktop_shell().open_url(link, this, [this, logged = failure.isEmpty()](bool opened) {
        // The button is freed before the outcome is shown, so the user can try again if the dialog
        // stays open.
        btn_send->setEnabled(true);
        show_outcome(logged, opened);
    });
}

void FeedbackDialog::show_outcome(bool logged, bool opened) {
    // Neither the log nor the mail program is claimed unless it really took the message.
    const QString not_logged = QStringLiteral("\nMesajınız bu bilgisayara kaydedilemedi (") +
                               services::feedback::LOG_FILE_NAME + u')';
    // Both branches add the "not logged" sentence only when logging failed, which gives four
    // different texts from the two flags.
    if (!opened) {
        // The dialog stays open so the message is not lost.
        prompter().warning(this, QStringLiteral("Hata"),
                           QStringLiteral("Mail programı açılamadı: ") +
                               QStringLiteral("bu bağlantıyı açan bir program bulunamadı.") +
                               (logged ? QString() : not_logged));
        return;
    }
    prompter().information(
        this, QStringLiteral("Teşekkürler"),
        logged ? QStringLiteral(
                     "Geri bildiriminiz için teşekkürler!\nMesajınız kaydedildi ve mail istemciniz açıldı.")
               : QStringLiteral("Geri bildiriminiz için teşekkürler!\nMail istemciniz açıldı.") + not_logged +
                     u'.');
    // Closing comes after the thanks, because that box has this dialog as its parent.
    accept();
}
