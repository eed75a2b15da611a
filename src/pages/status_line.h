#pragma once

#include <QLabel>

// A line of status text that screen readers can read: its accessible name keeps saying what the
// line is, its accessible description is the text it shows and follows every change. Shown as
// plain text, never as markup.
//
// QLabel::setText is not virtual: the line is published under this type so that every caller's
// setText is this one.
class StatusLine final : public QLabel {
    Q_OBJECT
public:
    StatusLine(const QString& text, const QString& accessible_name, QWidget* parent = nullptr);

    void setText(const QString& text);
};
