#include "services/feedback_message.h"

#include "platform/owner_only.h"

#include <QFile>
#include <QUrl>

namespace services::feedback {

QString log_entry(const QDateTime& sent_at, const QString& message) {
    return u'[' + sent_at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral("] ") + message +
           u'\n' + QString(30, u'-') + u'\n';
}

QString append_entry(const QString& path, const QString& entry) {
    QFile file(path);
    // The suggestions may name pupils: their owner alone reads them, like the database, also
    // when an earlier version left the file readable by others.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text, platform::owner_only) ||
        !file.setPermissions(platform::owner_only))
        return file.errorString();
    const QByteArray bytes = entry.toUtf8();
    // The bytes reach the file only at the flush: a full disk shows there, not at write().
    if (file.write(bytes) != bytes.size() || !file.flush())
        return file.errorString();
    file.close();
    return file.error() == QFileDevice::NoError ? QString() : file.errorString();
}

QByteArray mail_link(const QString& address, const QString& message) {
    // QUrl leaves "~" and "-._" bare already; "/" is the one extra character left as it is.
    const auto encoded = [](const QString& text) {
        return QUrl::toPercentEncoding(text, "/");
    };
    return "mailto:" + encoded(address).replace("%40", "@") +
           "?subject=" + encoded(QStringLiteral("Selvor Oneri")) + "&body=" + encoded(message);
}

} // namespace services::feedback
