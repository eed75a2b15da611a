#pragma once

#include <QString>

class QDialog;
class QLabel;
class QLineEdit;
class QVBoxLayout;

// The look the three administrator password dialogs share: a window of at least the given size
// with one style sheet and a vertical layout (30 px margins, 15 px between rows).
QVBoxLayout* build_password_dialog_frame(QDialog& dialog, const QString& title, int width, int height);

// Called once the dialog's rows are added: grows it to what they need with this platform's fonts
// (never below the frame's size), so no symbol, line or accent is cut off.
void fit_password_dialog(QDialog& dialog);

// A masked password field, with a placeholder when one is given.
QLineEdit* masked_field(const QString& placeholder = QString());

// A centred label with its own style.
QLabel* centred_label(const QString& text, const QString& style);
