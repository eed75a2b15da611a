#pragma once

#include <QFrame>
#include <QPoint>
#include <QPropertyAnimation>
#include <QSize>
#include <QTimer>

// A short message that slides into the lower right corner of the primary screen, stays for its
// display time and slides out again, then closes (and deletes) itself. It never takes the focus.
class ToastNotifier : public QFrame {
    Q_OBJECT
public:
    ToastNotifier(QWidget* parent, const QString& message, int duration_ms = 5000);

    void show_toast();
    void hide_toast();

    // Where a toast of that size rests in that available screen area, and where it slides in
    // from and out to (just below the area). The area's origin is not added.
    struct Path {
        QPoint start;
        QPoint rest;
    };
    static Path path_for(const QSize& available_area, const QSize& toast_size);

    QPropertyAnimation* animation;
    QTimer* timer;
    int duration_ms;
};
