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

// Whether a typed password is the stored one: the typed text is trimmed of surrounding white
// space first, as it was when the password was set, so the login and every later check agree.
// An empty stored value matches nothing.
bool typed_password_matches(const QString& typed, const QString& stored);

} // namespace admin_password
