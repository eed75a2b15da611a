/*
 * Three independent steps that share no state build the reminder's text, bring the phone number to
 * international form and join both into one link.
 */
#include "services/parent_reminder.h"

namespace {

const QString country = QStringLiteral("90");

} // namespace

QString services::parent_reminder::message(const QString& student_cell, const QString& kitap_adi,
                                           const QString& tarih) {
    const QString name = student_cell.section(u'(', 0, 0).trimmed();
    // Joined with + and not with arg, so a title that contains "%1" keeps it as written.
    return QStringLiteral("Sayın Velimiz, Selvor Diveverov sistemine göre öğrencimiz ") + name +
           QStringLiteral(" tarafından ödünç alınan '") + kitap_adi +
           QStringLiteral("' adlı kitabın son teslim tarihi ") + tarih +
           QStringLiteral(" olarak görünmektedir. Kitabı kütüphaneye iade etmenizi rica ederiz.");
}

QString services::parent_reminder::international_number(const QString& phone) {
    QString digits;
    for (const QChar c : phone)
        if (c.digitValue() >= 0)
            digits += QChar(u'0' + c.digitValue());
    if (digits.startsWith(country))
        return digits;
    if (digits.size() == 10)
        return country + digits;
    if (digits.size() == 11 && digits.startsWith(u'0'))
        return country + digits.mid(1);
    // Any other length goes back as bare digits; a phone without a single digit gives an empty
    // text, not an error.
    return digits;
}

QUrl services::parent_reminder::link(const QString& number, const QString& text) {
    const QByteArray encoded = QByteArrayLiteral("https://web.whatsapp.com/send?phone=") +
                               number.toUtf8().toPercentEncoding() + QByteArrayLiteral("&text=") +
                               text.toUtf8().toPercentEncoding();
    // The bytes are already encoded, so they are parsed as they stand; strict parsing gives an
    // invalid QUrl for a malformed link instead of repairing it.
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}
