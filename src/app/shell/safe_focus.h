#pragma once

class QWidget;

// Gives the widget the keyboard focus at once; nothing for none. A failing focus request is
// written to the program's log as "Focus hatası: " and never reaches the caller.
void safe_focus(QWidget* widget);
