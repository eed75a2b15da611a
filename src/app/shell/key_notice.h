#pragma once

#include <QString>

class QWidget;

namespace platform {
class KeySource;
}

// The one notice about a database key made on this start: without the key file the database
// and every backup are unreadable, so the librarian is told where it is and to keep a copy.
namespace key_notice {

// The notice's text for the key file at `key_file`.
QString text(const QString& key_file);

// Shows the notice when `keys` wrote a new key file on this start; nothing otherwise.
void tell_if_new(QWidget* parent, const platform::KeySource& keys);

} // namespace key_notice
