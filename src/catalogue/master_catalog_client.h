#pragma once

#include "catalogue/book_info.h"

#include <QString>

#include <chrono>
#include <optional>

namespace catalogue {

// The maker's central catalogue: one JSON POST per ISBN, whose hit from the master data becomes a
// record marked with its source. Keeps nothing between calls, logs nothing and never throws:
// every failure answers nothing, and the caller goes on to the public services.
class MasterCatalogClient {
public:
    static const QString DEFAULT_API_URL;
    static constexpr std::chrono::milliseconds default_timeout{4000};

    // An empty address means DEFAULT_API_URL; the address is kept without surrounding blanks.
    explicit MasterCatalogClient(const QString& api_url = QString(),
                                 std::chrono::milliseconds timeout = default_timeout);
    virtual ~MasterCatalogClient() = default;

    // Only an address platform::http::is_secure_or_local accepts: the request carries what the
    // librarian scanned.
    bool is_configured() const;

    // The record of a hit, or nothing. Blocks until the answer or the time-out.
    virtual std::optional<BookInfo> lookup(const QString& isbn) const;

    const QString api_url;
    const std::chrono::milliseconds timeout;
};

} // namespace catalogue
