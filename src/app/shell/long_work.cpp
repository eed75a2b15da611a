#include "app/shell/long_work.h"

#include "app/shell/background_read.h"

#include <QProgressDialog>
#include <QTimer>

#include <algorithm>

namespace {

int under_way = 0;
// The windows whose closing waits for the long work to end.
QList<QPointer<QWidget>>& closing_after_work() {
    static QList<QPointer<QWidget>> windows;
    return windows;
}

} // namespace

QProgressDialog* busy_dialog(QWidget& parent, const QString& title, const QString& text) {
    auto* progress = new QProgressDialog(text, QString(), 0, 0, &parent);
    progress->setWindowTitle(title);
    progress->setCancelButton(nullptr);
    progress->setWindowModality(Qt::WindowModal);
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    // A window manager elides a title wider than its dialog ("Verita...Bakımı"): leave room for
    // the title, in the title bar's larger or bolder font, beside the title bar's buttons.
    const int title_room = progress->fontMetrics().horizontalAdvance(title) * 3 / 2 + 160;
    progress->setMinimumWidth(std::max(progress->sizeHint().width(), title_room));
    return progress;
}

LongWork::LongWork(QWidget& parent, const QString& title, const QString& text)
    : dialog_(busy_dialog(parent, title, text)) {
    ++under_way;
    // At once, not after a delay: the work's nested event loop would otherwise take the
    // librarian's clicks on the window meanwhile.
    dialog_->show();
}

LongWork::~LongWork() {
    dialog_.reset();
    if (--under_way > 0)
        return;
    // After this turn of the event loop: the handler that owned the work finishes first.
    for (const QPointer<QWidget>& window : std::exchange(closing_after_work(), {}))
        if (window)
            QTimer::singleShot(0, window, &QWidget::close);
}

void LongWork::run_on_worker(const std::function<void()>& work) {
    BackgroundRead::run_while_responsive(work);
}

bool LongWork::running() {
    return under_way > 0;
}

void LongWork::close_when_done(QWidget& window) {
    if (!closing_after_work().contains(&window))
        closing_after_work().append(&window);
}
