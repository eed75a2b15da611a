/*
 * Wraps bare declarations in a QPushButton rule and appends a disabled rule, whose more specific
 * selector wins.
 */
#include "pages/button_style.h"

QString coloured_button_style(const QString& declarations) {
    return QStringLiteral("QPushButton { ") + declarations +
           QStringLiteral(" }\nQPushButton:disabled { background-color: #dfe3e6; color: #7f8c8d; }");
}
