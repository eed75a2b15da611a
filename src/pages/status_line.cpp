/*
 * Keeps the shown text and the accessible description equal by sending the constructor's text
 * through the same setter.
 */
#include "pages/status_line.h"

StatusLine::StatusLine(const QString& text, const QString& accessible_name, QWidget* parent)
    : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setAccessibleName(accessible_name);
    setText(text);
}

void StatusLine::setText(const QString& text) {
    QLabel::setText(text);
    setAccessibleDescription(text);
}
