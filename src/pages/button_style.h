#pragma once

#include <QString>

// The style sheet of a coloured push button: the given declarations (its colours, weight,
// padding) while it can be used, and grey background and text while disabled. A button's own
// colours hold in every state and outrank any rule of a parent or the application, so each
// coloured button carries its disabled look in its own sheet.
QString coloured_button_style(const QString& declarations);
