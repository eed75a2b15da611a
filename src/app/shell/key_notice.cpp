/*
 * Tells the user where a newly created database key file lies, building the text with the
 * platform's own path separators and showing it in an information box through the prompter.
 */
#include "app/shell/key_notice.h"

#include "app/shell/prompter.h"
#include "platform/key_source.h"

#include <QDir>

namespace key_notice {

QString text(const QString& key_file) {
    return QStringLiteral("Veritabanınız bu bilgisayar için oluşturulan bir anahtarla şifrelendi. Anahtar "
                          "dosyası:\n%1\n\nBu dosya olmadan veritabanı ve yedeklerin hiçbiri açılamaz. "
                          "Lütfen dosyanın bir kopyasını USB bellek gibi güvenli bir yerde saklayın.")
        .arg(QDir::toNativeSeparators(key_file));
}

void tell_if_new(QWidget* parent, const platform::KeySource& keys) {
    // An empty path means no key file was created, so no box opens.
    const QString key_file = keys.created_key_file();
    if (!key_file.isEmpty())
        prompter().information(parent, QStringLiteral("Veritabanı Anahtarı"), text(key_file));
}

} // namespace key_notice
