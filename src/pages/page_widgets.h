#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>

// The small widgets every desk page builds the same way, each named for screen readers.
namespace page_widgets {

// A section title: a plain label framed by three hyphens.
QLabel* section_title(const QString& text, const QString& accessible_name);

QLineEdit* line_edit(const QString& accessible_name, const QString& placeholder = QString());

// A push button; a given style is the button's colours, which grey out while it is disabled.
QPushButton* button(const QString& text, const QString& accessible_name, const QString& style = QString(),
                    bool enabled = true);

} // namespace page_widgets
