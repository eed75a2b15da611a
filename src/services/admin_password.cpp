/*
 * Turns passwords into SHA-256 hex text and compares that with the stored digest.
 */
#include "services/admin_password.h"

#include "core/text_rules.h"

#include <QCryptographicHash>

namespace admin_password {

QString digest(const QString& text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

bool digest_equals(const QString& computed, const QString& stored) {
    const QByteArray a = computed.toUtf8();
    const QByteArray b = stored.toUtf8();
    // The loop indexes both arrays by the length of the first, so the sizes must agree.
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    // OR keeps every differing bit, so the loop needs no early exit.
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

bool typed_password_matches(const QString& typed, const QString& stored) {
    return digest_equals(digest(core::py_strip(typed)), stored);
}

} // namespace admin_password
