#pragma once

#include "core/domain_words.h"

#include <QListWidget>
#include <QStackedWidget>
#include <QString>

#include <optional>

class DatabaseManager;

// The state the main window shares with every page and handler: the database (for settings),
// the settings the window keeps, the role, the current selections, the menu and the stack.
// A page contract whose page reads this state derives from it virtually, so the window holds
// one copy however many contracts it fulfils; the window, as the most derived class, builds it.
class SharedState {
public:
    explicit SharedState(DatabaseManager& db_manager) : db(db_manager) {}
    virtual ~SharedState() = default;
    SharedState(const SharedState&) = delete;
    SharedState& operator=(const SharedState&) = delete;

    DatabaseManager& db;

    // Settings the window keeps, read at start and again after the settings dialog.
    qint64 varsayilan_odunc_gunu = 15;
    QString google_books_api_key;
    QString demirbas_on_eki = QStringLiteral("SLV");

    // role::NOBETCI (duty mode) or role::ADMIN.
    QString yetki_seviyesi = role::NOBETCI;
    // The copy loaded in the book form, the student loaded in the student form, the cover
    // address of the book form; none while nothing is loaded.
    std::optional<QString> secili_kitap_id;
    std::optional<qint64> secili_ogrenci_id;
    std::optional<QString> kapak_url;

    // The side menu and the page stack (`sekme_yapisi` is a second name for the stack).
    QListWidget* menu_list = nullptr;
    QStackedWidget* content_area = nullptr;
    QStackedWidget* sekme_yapisi = nullptr;
};
