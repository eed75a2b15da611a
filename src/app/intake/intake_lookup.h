#pragma once

#include "catalogue/book_info.h"
#include "catalogue/master_catalog_client.h"
#include "catalogue/public_book_services.h"
#include "services/intake_review_rows.h"

#include <memory>
#include <optional>

// What the intake workers look their ISBNs up with, gathered on the GUI thread (the settings are
// read there) and handed to the worker at construction.
struct IntakeLookupSources {
    QString api_key;
    std::shared_ptr<const catalogue::MasterCatalogClient> master_client;
    catalogue::PublicBookServices services;
};

// The book data of a lookup's answer; nothing when no source knew the ISBN (no record, or an
// empty one).
std::optional<intake::BookFields> book_fields(const std::optional<catalogue::BookInfo>& record);
