#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// A suggestion for the makers of the system: its entry in the local feedback log and the mail
// link that hands it to the user's mail program.
namespace services::feedback {

// The file every sent message is appended to, in the working directory.
inline const QString LOG_FILE_NAME = QStringLiteral("oneri_loglari.txt");

// "[2026-12-16 14:05:09] message", a line break, 30 hyphens, a line break.
QString log_entry(const QDateTime& sent_at, const QString& message);

// Appends the entry to the file (UTF-8, created when missing, readable by its owner only);
// answers the failure's text, or an empty text when the whole entry reached the file (written,
// flushed and closed).
QString append_entry(const QString& path, const QString& entry);

// "mailto:<address>?subject=Selvor%20Oneri&body=<message>": every byte of the UTF-8 text but
// ASCII letters, digits and "_.-~/" percent-encoded, so "&", "?" and "=" in the message cannot
// break the link.
QByteArray mail_link(const QString& address, const QString& message);

} // namespace services::feedback
