#pragma once

class QWidget;

// Shrinks a window placed with a fixed geometry to the screen's free area, so that its buttons
// stay reachable on a small screen (a 1366×768 laptop with a task bar). Its layout then gives the
// lost height to the part that scrolls.
void keep_within_screen(QWidget& window);
