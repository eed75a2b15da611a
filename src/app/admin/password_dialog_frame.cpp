/*
 * Holds the construction steps the administrator password dialogs share. A dialog takes its layout
 * from build_password_dialog_frame, adds its rows, then calls fit_password_dialog, which starts
 * from the minimum size set in the first step. The field and label helpers return widgets without
 * a parent, so the caller must add them to a layout that gives them an owner.
 */
#include "app/admin/password_dialog_frame.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

QVBoxLayout* build_password_dialog_frame(QDialog& dialog, const QString& title, int width, int height) {
    dialog.setWindowTitle(title);
    dialog.setMinimumSize(width, height);
    dialog.setStyleSheet(QStringLiteral(
        "QDialog { background-color: #f8f9fa; }\n"
        "QLineEdit { padding: 10px; border: 2px solid #ddd; border-radius: 8px; font-size: 14px; }\n"
        "QLineEdit:focus { border: 2px solid #3498db; }\n"
        "QPushButton { padding: 10px; border-radius: 8px; font-weight: bold; font-size: 14px; }"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(30, 30, 30, 30);
    layout->setSpacing(15);
    return layout;
}

void fit_password_dialog(QDialog& dialog) {
    // The style sheet's fonts (the 48 px symbol, bold lines) count only once polished.
    dialog.ensurePolished();
    // The larger value wins on each side: a 400 x 250 minimum with a 380 x 290 hint gives 400 x
    // 290.
    const QSize size = dialog.minimumSize().expandedTo(dialog.sizeHint());
    dialog.setMinimumSize(size);
    dialog.resize(size);
}

QLineEdit* masked_field(const QString& placeholder) {
    auto* field = new QLineEdit;
    field->setEchoMode(QLineEdit::Password);
    if (!placeholder.isEmpty())
        field->setPlaceholderText(placeholder);
    return field;
}

QLabel* centred_label(const QString& text, const QString& style) {
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(style);
    return label;
}
