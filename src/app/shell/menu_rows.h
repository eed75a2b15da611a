#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <variant>

class AnaPencere;

// The pages of the window's stack. Their values are their places in the stack: the window adds
// the pages in this order.
enum class StackPage { dashboard, books, students, loans, reports, bulk_ops, settings, leaderboard, charts };

// What a menu row starts when it opens no page.
enum class MenuAction {
    // The parent-reminder dialog, opened over the page on screen.
    parent_reminders,
};

// One row of the side menu: its text, the page it shows or the action it starts, whether only
// the administrator sees it, and what its page refreshes when shown.
struct MenuRow {
    QString text;
    std::variant<StackPage, MenuAction> target;
    bool admin_only = false;
    // What the window refreshes each time the row shows its page, after showing it; none when
    // the page keeps what it shows.
    std::function<void(AnaPencere&)> on_show = nullptr;
};

// The side menu, top to bottom. The menu is built from it, the page switch and the role rules
// read it, so a row is added or moved here only.
const QList<MenuRow>& menu_rows();
