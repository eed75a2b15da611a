#pragma once

#include "catalogue/public_book_services.h"

#include <QString>

#include <chrono>
#include <optional>

// The settings window's question to the public book services: does Open Library answer for a
// known book, and does Google Books accept the key as typed? Blocking; run it off the GUI thread.
namespace catalogue {

struct ServiceCheck {
    bool open_library_reached = false;
    // Asked only with a key; nothing when no key was typed.
    bool google_asked = false;
    // Why Google Books failed; nothing when it answered. Never holds the key.
    std::optional<QString> google_failure;
};

inline constexpr auto service_check_timeout = std::chrono::milliseconds(3000);

ServiceCheck check_public_services(const PublicServiceHosts& hosts, const QString& google_key,
                                   std::chrono::milliseconds timeout = service_check_timeout);

// The two lines of the result box.
QString service_check_report(const ServiceCheck& check);

} // namespace catalogue
