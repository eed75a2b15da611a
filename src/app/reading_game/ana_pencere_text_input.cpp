// A modal one-line input box through the prompter, so that tests answer it without a modal loop.
#include "app/shell/ana_pencere.h"
#include "app/shell/prompter.h"

#include <QInputDialog>
#include <QLineEdit>

std::optional<QString> AnaPencere::_ask_text(const QString& title, const QString& label, bool masked) {
    QInputDialog dialog(this);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setTextValue(QString());
    dialog.setTextEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    if (prompter().exec(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}
