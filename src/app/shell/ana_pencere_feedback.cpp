// How desk actions report their outcome: coloured notices with a tone, results in the status bar,
// screen-reader announcements, error boxes and toasts.
#include "app/log/app_log.h"
#include "app/shell/accessibility_events.h"
#include "app/shell/ana_pencere.h"
#include "app/shell/prompter.h"
#include "app/shell/toast_notifier.h"
#include "core/output.h"
#include "core/text_rules.h"
#include "db/database_manager.h"
#include "platform/tone_player.h"
#include "rules/program_settings.h"

#include <QAccessible>
#include <QStatusBar>

namespace {

// What a kind of notice looks and sounds like: a success is short and high (1000 Hz for 150 ms),
// an error low and long (300 Hz for 400 ms), so the two differ by ear as well as by colour.
struct NoticeStyle {
    QString colour;
    QString icon;
    int frequency_hz;
    int duration_ms;
};

// The kind is compared exactly: any other text, "Basari" included, is a plain information.
NoticeStyle notice_style(const QString& tur) {
    if (tur == notice_kind::BASARI)
        return {QStringLiteral("green"), QStringLiteral("✅"), 1000, 150};
    if (tur == notice_kind::HATA)
        return {QStringLiteral("red"), QStringLiteral("⛔"), 300, 400};
    return {QStringLiteral("black"), QStringLiteral("ℹ️"), 700, 100};
}

// A tone that cannot be sounded must not hide the message or fail the operation.
void sound_tone(const NoticeStyle& style) {
    try {
        platform::tone_player().play(style.frequency_hz, style.duration_ms);
    } catch (const std::exception& e) {
        core::log_ignored_error(e);
    }
}

} // namespace

void AnaPencere::bildirim_goster(const QString& mesaj, const QString& tur, int sure_ms) {
    const NoticeStyle style = notice_style(tur);
    sound_tone(style);
    // The icon goes in front even of an empty message, so the empty-text check in
    // _islem_sonucunu_duyur does not drop a notice sent from here.
    const QString tam_metin = style.icon + u' ' + mesaj;
    const bool sabit = services::program_settings::notices_stay(db);
    statusBar()->setStyleSheet(QStringLiteral("color: ") + style.colour +
                               QStringLiteral("; font-weight: bold; font-size: 14px;"));
    // A time of 0 makes QStatusBar keep the message until another replaces it or it is cleared;
    // with staying notices on, a sure_ms of 5000 is passed as 0.
    _islem_sonucunu_duyur(tam_metin, sabit ? 0 : sure_ms);
}

void AnaPencere::_islem_sonucunu_duyur(const QString& mesaj, int sure_ms) {
    const QString metin = core::py_strip(mesaj);
    // Blank text returns before anything is touched: the earlier message stays on the bar and
    // nothing is announced.
    if (metin.isEmpty())
        return;
    statusBar()->showMessage(metin, sure_ms);
    statusBar()->setAccessibleName(metin);
    statusBar()->setAccessibleDescription(metin);
    _ekran_okuyucu_anonsu_yap(metin);
}

void AnaPencere::_ekran_okuyucu_anonsu_yap(const QString& mesaj) {
    // The label is emptied now and filled on a later turn of the event loop, so the same message
    // twice in a row still counts as a change of name. The message is captured by value because
    // the caller's string may be gone by then, and `this` as context drops the call if the window
    // is destroyed first.
    _erisebilir_anons_label->setText(QString());
    _erisebilir_anons_label->setAccessibleName(QString());
    QTimer::singleShot(0, this, [this, mesaj] { _anonsu_gonder(mesaj); });
}

void AnaPencere::_anonsu_gonder(const QString& mesaj) {
    _erisebilir_anons_label->setText(mesaj);
    _erisebilir_anons_label->setAccessibleName(mesaj);
    _erisebilir_anons_label->setAccessibleDescription(mesaj);
    statusBar()->setAccessibleName(mesaj);
    statusBar()->setAccessibleDescription(mesaj);
    post_accessibility_announcement(statusBar(), mesaj);
    // Label and status bar each get NameChanged and then Alert, four events for one message, on
    // top of the announcement above.
    for (QObject* target :
         {static_cast<QObject*>(_erisebilir_anons_label), static_cast<QObject*>(statusBar())})
        for (const QAccessible::Event kind : {QAccessible::NameChanged, QAccessible::Alert}) {
            QAccessibleEvent event(target, kind);
            post_accessibility_event(event);
        }
}

void AnaPencere::_handle_exception(const QString& title, const QString& user_message,
                                   const std::exception& exc, const QString& extra_log_message) {
    const QString log_text = extra_log_message.isEmpty() ? user_message : extra_log_message;
    // The log is written before the box opens, and a failure to write it is swallowed so that the
    // user still sees the error.
    try {
        app_log::error(log_text, app_log::error_details(exc));
    } catch (const std::exception& e) {
        core::log_ignored_error(e);
    }
    prompter().critical(this, title, user_message);
}

void AnaPencere::show_toast_notification(const QString& msg) {
    try {
        toast = new ToastNotifier(nullptr, msg);
        toast->show_toast();
    } catch (const std::exception& e) {
        core::print_line(QStringLiteral("Toast gösterilemedi: ") + core::error_text(e));
    }
    // Outside the try block, so the text still reaches the status bar and screen readers when the
    // toast threw.
    _islem_sonucunu_duyur(msg);
}
