#pragma once

#include <QString>

// The administrator password is kept only as its digest in setting `admin_sifre`: SHA-256 of the
// text's UTF-8 bytes as 64 lower-case hexadecimal characters, unsalted (the form existing
// databases and the earlier settings files hold). Neither the typed text nor a digest is ever
// logged.
namespace admin_password {

inline const QString setting_key = QStringLiteral("admin_sifre");

// The digest of the text exactly as given (callers trim a typed password first).
QString digest(const QString& text);

// Whether a computed digest equals the stored text, character for character, compared in a
// time that does not depend on where they differ.
bool digest_equals(const QString& computed, const QString& stored);

} // namespace admin_password
