/*
 * Clips a window's geometry to the primary screen's available area, if there is a screen.
 */
#include "app/shell/screen_fit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void keep_within_screen(QWidget& window) {
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window.setGeometry(window.geometry().intersected(screen->availableGeometry()));
}
