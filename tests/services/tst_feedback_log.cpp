// The feedback log: entries appended to a file that only its owner reads.
#include "services/feedback_message.h"
#include "support/file_modes.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestFeedbackLog : public QObject {
    Q_OBJECT

private slots:
    void the_log_is_readable_by_its_owner_only();
};

void TestFeedbackLog::the_log_is_readable_by_its_owner_only() {
    QTemporaryDir dir;
    const QString path = dir.filePath(services::feedback::LOG_FILE_NAME);
    QCOMPARE(services::feedback::append_entry(path, QStringLiteral("ilk\n")), QString());
    QVERIFY(test::is_owner_only(path));
    // A log an earlier version left readable by everyone is closed as the next entry is added.
    QVERIFY(QFile::setPermissions(path, QFile::permissions(path) | QFile::ReadGroup | QFile::ReadOther));
    QCOMPARE(services::feedback::append_entry(path, QStringLiteral("ikinci\n")), QString());
    QVERIFY(test::is_owner_only(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("ilk\nikinci\n"));
}

QTEST_GUILESS_MAIN(TestFeedbackLog)
#include "tst_feedback_log.moc"
