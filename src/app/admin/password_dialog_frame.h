#pragma once

#include <QString>

class QDialog;
class QLabel;
class QLineEdit;
class QVBoxLayout;

// The look the three administrator password dialogs share: a fixed-size window with one style
// sheet and a vertical layout (30 px margins, 15 px between rows).
QVBoxLayout* build_password_dialog_frame(QDialog& dialog, const QString& title, int width, int height);

// A masked password field, with a placeholder when one is given.
QLineEdit* masked_field(const QString& placeholder = QString());

// A centred label with its own style.
QLabel* centred_label(const QString& text, const QString& style);
