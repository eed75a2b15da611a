/*
 * A frameless window is sized once for its message, then moved by a single position animation used
 * for both directions. show_toast slides it in and starts the timer; the timer, or a direct call,
 * runs hide_toast, which slides it down and closes it. Closing deletes the toast together with its
 * animation and timer, so no pointer to it may be used afterwards.
 */
#include "app/shell/toast_notifier.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>

namespace {

constexpr int slide_ms = 800;
constexpr int margin = 20;

} // namespace

ToastNotifier::ToastNotifier(QWidget* parent, const QString& message, int duration)
    : QFrame(parent), animation(new QPropertyAnimation(this, "pos", this)), timer(new QTimer(this)),
      duration_ms(duration) {
    setWindowFlags(Qt::FramelessWindowHint | Qt::ToolTip | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setStyleSheet(
        QStringLiteral("QFrame { background-color: #ff9800; color: white; border-radius: 10px; "
                       "border: 2px solid #e65100; }\n"
                       "QLabel { color: white; font-size: 14px; font-weight: bold; padding: 10px; }"));
    auto* layout = new QHBoxLayout(this);
    auto* icon = new QLabel(QStringLiteral("⚠️"));
    icon->setStyleSheet(QStringLiteral("font-size: 18px;"));
    layout->addWidget(icon);
    auto* text = new QLabel(message);
    text->setTextFormat(Qt::PlainText);
    layout->addWidget(text);
    // The size must be final here: show_toast computes the path from it before the window is first
    // shown.
    adjustSize();

    animation->setDuration(slide_ms);
    animation->setEasingCurve(QEasingCurve::OutBack);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, &ToastNotifier::hide_toast);
}

// For an area of 1920×1040 and a toast of 300×60, x is 1920 - 300 - 20 = 1600; the toast starts at
// (1600, 1040) and rests at (1600, 960).
ToastNotifier::Path ToastNotifier::path_for(const QSize& area, const QSize& toast) {
    const int x = area.width() - toast.width() - margin;
    return {QPoint(x, area.height()), QPoint(x, area.height() - toast.height() - margin)};
}

void ToastNotifier::show_toast() {
    const Path path = path_for(QGuiApplication::primaryScreen()->availableGeometry().size(), size());
    // Moved to the start before show(), so that it does not appear elsewhere first.
    setGeometry(QRect(path.start, size()));
    show();
    animation->setStartValue(path.start);
    animation->setEndValue(path.rest);
    animation->start();
    // Counted from the start of the slide: 5000 ms includes the 800 ms of sliding in, leaving
    // about 4200 ms at rest.
    timer->start(duration_ms);
}

void ToastNotifier::hide_toast() {
    timer->stop();
    animation->stop();
    // Starts from the present position, since the slide in may still be under way. From rest at y
    // = 960, a height of 60 plus the margin leads back to 1040.
    animation->setStartValue(pos());
    animation->setEndValue(pos() + QPoint(0, height() + margin));
    animation->setEasingCurve(QEasingCurve::InBack);
    // Connected only now, so that the end of the slide in does not close the toast.
    connect(animation, &QPropertyAnimation::finished, this, &QWidget::close, Qt::SingleShotConnection);
    animation->start();
}
