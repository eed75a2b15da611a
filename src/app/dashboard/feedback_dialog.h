#pragma once

#include <QDialog>
#include <QPushButton>
#include <QTextEdit>

// "Geliştiriciye Öneri / Hata Bildirimi": the librarian writes a suggestion, which is appended
// to the local feedback log and handed to the mail program addressed to the support address.
class FeedbackDialog : public QDialog {
    Q_OBJECT
public:
    // `support_address` is the installation's support mail address (empty: the user fills it in).
    explicit FeedbackDialog(QWidget* parent, QString support_address = default_support_address());

    // The address the build was configured with.
    static QString default_support_address();

    // Logs the message and hands the mail link over; once the mail program has answered, thanks
    // and closes, or warns and stays open when nothing took the link. A blank message only warns.
    void send_feedback();

    QTextEdit* text_edit = nullptr;
    QPushButton* btn_send = nullptr;

private:
    // What the librarian is told once the mail program answered: whether the message was logged
    // and whether a program took the link.
    void show_outcome(bool logged, bool opened);

    QString support_address_;
};
