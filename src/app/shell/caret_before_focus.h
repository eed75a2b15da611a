#pragma once

#include <QObject>

// Keeps a text field from moving its caret as it first takes the keyboard focus. A field that has
// never reported its caret reports it on its first focus-in, and Qt tells screen readers of that
// caret before it tells them of the focus: Orca then takes the field as its focus without a word,
// and the focus that follows changes nothing, so the first Tab into each field was heard as "tab"
// alone. Each field reports its caret as it is first shown, while it has no focus and readers pass
// the report over; its first focus-in then moves no caret and the reader presents the field.
// Watches every widget of the application for the life of the object.
class CaretBeforeFocus final : public QObject {
    Q_OBJECT
public:
    explicit CaretBeforeFocus(QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
