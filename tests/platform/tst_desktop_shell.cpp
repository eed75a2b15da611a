// The desktop's opener as the program learns its outcome: the opener's exit status, never only
// that it started.
#include "platform/desktop_shell.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

// Writes an executable shell script into `dir` and answers its path.
QString script(const QTemporaryDir& dir, const QString& name, const QByteArray& body) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("#!/bin/sh\n" + body + "\n") < 0)
        qFatal("script");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

QString read_all(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class TestDesktopShell : public QObject {
    Q_OBJECT

private slots:
    // The opener's exit status is the outcome; the file goes by its path, a link as its text.
    void outcome_is_the_openers_exit_status_data() {
        QTest::addColumn<QByteArray>("body"); // null: no opener program at all
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<bool>("opened");
        const QUrl file = QUrl::fromLocalFile(QStringLiteral("/tmp/Sertifikalar ş.html"));
        const QUrl link = QUrl::fromEncoded("https://wa.me/905551112233?text=Merhaba%20%C5%9F");
        QTest::newRow("opener took the file") << QByteArray("exit 0") << file << true;
        QTest::newRow("opener failed") << QByteArray("exit 1") << file << false;
        QTest::newRow("opener failed on a link") << QByteArray("exit 4") << link << false;
        QTest::newRow("opener took the link") << QByteArray("exit 0") << link << true;
        QTest::newRow("opener killed") << QByteArray("kill -9 $$") << file << false;
        QTest::newRow("no opener installed") << QByteArray() << file << false;
    }
    void outcome_is_the_openers_exit_status() {
        QFETCH(QByteArray, body);
        QFETCH(QUrl, url);
        QFETCH(bool, opened);
        QTemporaryDir dir;
        const QString given = dir.filePath(QStringLiteral("given"));
        const QString opener = body.isNull()
                                   ? dir.filePath(QStringLiteral("missing"))
                                   : script(dir, QStringLiteral("opener"),
                                            "printf '%s' \"$1\" > '" + given.toUtf8() + "'\n" + body);
        platform::QtDesktopShell shell(opener, 1h);
        QObject context;
        QList<bool> outcomes;
        shell.open_url(url, &context, [&outcomes](bool taken) { outcomes << taken; });
        QVERIFY(outcomes.isEmpty()); // never told before the opener has answered
        QTRY_COMPARE(outcomes, QList<bool>{opened});
        QTRY_COMPARE(shell.running_openers(), 0);
        if (!body.isNull())
            QCOMPARE(read_all(given),
                     url.isLocalFile() ? url.toLocalFile() : QString::fromUtf8(url.toEncoded()));
    }

    // An opener that keeps running shows the file itself: taken, told once, even when it fails
    // later.
    void an_opener_still_running_has_taken_the_file() {
        QTemporaryDir dir;
        const QString stop = dir.filePath(QStringLiteral("stop"));
        const QString opener = script(dir, QStringLiteral("opener"),
                                      "while [ ! -e '" + stop.toUtf8() + "' ]; do sleep 0.05; done\nexit 1");
        platform::QtDesktopShell shell(opener, 0ms);
        QObject context;
        QList<bool> outcomes;
        shell.open_url(QUrl::fromLocalFile(dir.filePath(QStringLiteral("a.pdf"))), &context,
                       [&outcomes](bool taken) { outcomes << taken; });
        QTRY_COMPARE(outcomes, QList<bool>{true});
        QCOMPARE(shell.running_openers(), 1);
        QFile(stop).open(QIODevice::WriteOnly);
        QTRY_COMPARE(shell.running_openers(), 0);
        QCOMPARE(outcomes, QList<bool>{true});
    }

    // A context gone before the answer hears nothing.
    void nothing_is_told_once_the_context_is_gone() {
        QTemporaryDir dir;
        platform::QtDesktopShell shell(script(dir, QStringLiteral("opener"), "exit 0"), 1h);
        int told = 0;
        {
            QObject context;
            shell.open_url(QUrl::fromLocalFile(dir.filePath(QStringLiteral("a.pdf"))), &context,
                           [&told](bool) { ++told; });
        }
        QTRY_COMPARE(shell.running_openers(), 0);
        QCOMPARE(told, 0);
    }
};

QTEST_MAIN(TestDesktopShell)
#include "tst_desktop_shell.moc"
