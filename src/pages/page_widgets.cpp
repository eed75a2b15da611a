/*
 * Makes labels, fields and buttons that already carry an accessible name, and returns them without
 * a parent, so the caller must place them in a layout or under a widget that will own them.
 */
#include "pages/page_widgets.h"

#include "pages/button_style.h"

namespace page_widgets {

QLabel* section_title(const QString& text, const QString& accessible_name) {
    auto* label = new QLabel(text);
    label->setAccessibleName(accessible_name);
    return label;
}

QLineEdit* line_edit(const QString& accessible_name, const QString& placeholder) {
    auto* edit = new QLineEdit;
    edit->setAccessibleName(accessible_name);
    edit->setPlaceholderText(placeholder);
    return edit;
}

QPushButton* button(const QString& text, const QString& accessible_name, const QString& style, bool enabled) {
    auto* b = new QPushButton(text);
    b->setAccessibleName(accessible_name);
    // Without a style the button keeps its default look.
    if (!style.isEmpty())
        b->setStyleSheet(coloured_button_style(style));
    b->setEnabled(enabled);
    return b;
}

} // namespace page_widgets
