#include "roster/student_sync_service.h"
#include "support/circulation_rows.h"
#include "support/patience.h"
#include "support/temp_database.h"
#include "sync_apply_school.h"
#include "sync_fixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTest>

// A process killed while it applies a synchronisation preview leaves the register exactly as it
// was: the new students, updates and archivings are one transaction, kept whole or not at all.
class TestSyncApplyCrash : public QObject {
    Q_OBJECT

private slots:
    void killed_apply_leaves_register_as_before();
};

void TestSyncApplyCrash::killed_apply_leaves_register_as_before() {
    test::TempDatabase temp;
    QStringList before;
    {
        auto db = temp.open();
        test::seed_sync_school(*db);
        before = test::register_dump(*db);
    }
    QProcess child;
    child.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("sync_apply_child")),
                {temp.db_path()});
    QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
    while (!child.canReadLine())
        QVERIFY2(child.waitForReadyRead(test::patience_ms), qPrintable(child.readAllStandardError()));
    QCOMPARE(child.readLine().trimmed(), QByteArray("applying"));
    child.kill();
    QVERIFY(child.waitForFinished(test::patience_ms));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    auto db = temp.open();
    QCOMPARE(test::query(*db, QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});
    QCOMPARE(test::register_dump(*db), before);
    // Nothing of the killed process holds the file: the same preview applies now.
    roster::StudentSyncService service(*db);
    const ServiceResult result = service.apply_preview(service.build_preview(test::next_year_class_list()));
    QVERIFY2(result.success, qPrintable(result.message));
    QCOMPARE(result.extra.value(QStringLiteral("created")).toInt(), 100);
}

QTEST_GUILESS_MAIN(TestSyncApplyCrash)
#include "tst_sync_apply_crash.moc"
