/*
 * Keeps the process's one tone player in a function-local static, built at first use and
 * dereferenced by the getter, so an installed player must not be null.
 */
#include "platform/tone_player.h"

#include "platform/sine_tone_player.h"

#include <QApplication>

namespace platform {

namespace {

std::shared_ptr<TonePlayer>& installed_player() {
    static std::shared_ptr<TonePlayer> player = std::make_shared<SineTonePlayer>();
    return player;
}

} // namespace

void SystemBell::play(int, int) {
    QApplication::beep();
}

TonePlayer& tone_player() {
    return *installed_player();
}

std::shared_ptr<TonePlayer> set_tone_player(std::shared_ptr<TonePlayer> player) {
    std::swap(installed_player(), player);
    return player;
}

} // namespace platform
