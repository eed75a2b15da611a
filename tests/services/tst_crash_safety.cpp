#include "support/circulation_rows.h"
#include "support/raw_sql.h"
#include "support/temp_database.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

using namespace test;

namespace {

constexpr int copies = 12;
constexpr int students = 4;
constexpr int kills = 30;

// Rows breaking a rule that every committed state keeps, each named by the rule it breaks.
const QString broken_rules = QStringLiteral(
    // A copy on loan has exactly one open loan.
    "SELECT 'copy ' || kitap_id || ' on loan with ' || (SELECT count(*) FROM Odunc_Islemleri I "
    "WHERE I.kitap_id = K.kitap_id AND I.teslim_tarihi IS NULL) || ' open loans' FROM Kitaplar K "
    "WHERE durum = 'OduncVerildi' AND (SELECT count(*) FROM Odunc_Islemleri I "
    "WHERE I.kitap_id = K.kitap_id AND I.teslim_tarihi IS NULL) != 1 "
    // An open loan's copy is on loan.
    "UNION ALL SELECT 'open loan ' || islem_id || ' of a copy ' || K.durum FROM Odunc_Islemleri I "
    "JOIN Kitaplar K ON K.kitap_id = I.kitap_id WHERE I.teslim_tarihi IS NULL AND K.durum != 'OduncVerildi' "
    // Every return was late: each has its fine in the ledger, and the debt is their sum.
    "UNION ALL SELECT 'student ' || O.ogrenci_id || ': ' || (SELECT count(*) FROM Odunc_Islemleri I "
    "WHERE I.ogrenci_id = O.ogrenci_id AND I.teslim_tarihi IS NOT NULL) || ' returns, ' || "
    "(SELECT count(*) FROM DisiplinKayitlari D WHERE D.ogrenci_id = O.ogrenci_id) || ' fines, debt ' || "
    "O.ceza_borcu FROM Ogrenciler O WHERE (SELECT count(*) FROM Odunc_Islemleri I "
    "WHERE I.ogrenci_id = O.ogrenci_id AND I.teslim_tarihi IS NOT NULL) != (SELECT count(*) "
    "FROM DisiplinKayitlari D WHERE D.ogrenci_id = O.ogrenci_id) OR abs(O.ceza_borcu - (SELECT "
    "coalesce(sum(tl_degeri), 0) FROM DisiplinKayitlari D WHERE D.ogrenci_id = O.ogrenci_id)) > 1e-9 "
    // Each copy read counts once, for 50 points.
    "UNION ALL SELECT 'student ' || O.ogrenci_id || ': ' || O.okunan_kitap_sayisi || ' read, ' || O.xp "
    "|| ' points' FROM Ogrenciler O WHERE O.okunan_kitap_sayisi != (SELECT count(DISTINCT kitap_id) "
    "FROM Odunc_Islemleri I WHERE I.ogrenci_id = O.ogrenci_id AND I.teslim_tarihi IS NOT NULL) "
    "OR O.xp != 50 * O.okunan_kitap_sayisi");

// The lendings and returns the file holds: a lending adds a loan, a return closes one.
int operations_stored(DatabaseManager& db) {
    return query(db, QStringLiteral("SELECT count(*) + count(teslim_tarihi) FROM Odunc_Islemleri"))
        .value(0)
        .toInt();
}

// The child's next line, or an empty one once it has ended without writing one. However slow the
// machine, the child is waited for: the test's own time limit ends a child that hangs.
QByteArray next_line(QProcess& loop) {
    while (!loop.canReadLine())
        if (!loop.waitForReadyRead(-1))
            return {};
    return loop.readLine().trimmed();
}

} // namespace

// A process killed anywhere in a lend/return loop leaves a sound database: every commit is whole
// or absent, and none it reported finished is lost, whatever moment the kill comes at.
class TestCrashSafety : public QObject {
    Q_OBJECT

private slots:
    void killed_circulation_leaves_every_rule_kept();
};

void TestCrashSafety::killed_circulation_leaves_every_rule_kept() {
    TempDatabase temp;
    {
        auto db = temp.open();
        QVERIFY(db->set_ayar(QStringLiteral("ceza_master_switch"), QStringLiteral("1")));
        QVERIFY(db->set_ayar(QStringLiteral("gunluk_kitap_limiti"), copies));
        for (int s = 1; s <= students; ++s)
            insert(*db, StudentRow{s, QStringLiteral("Öğrenci"), QString::number(s), QStringLiteral("9-A")});
        for (int c = 1; c <= copies; ++c)
            insert(*db, CopyRow{QStringLiteral("K%1").arg(c), QStringLiteral("978-%1").arg(c),
                                QStringLiteral("Kitap %1").arg(c)});
    }
    const QString child =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("circulation_loop"));
    QRandomGenerator kill_points(20240515);
    int stored_before = 0;

    for (int kill = 1; kill <= kills; ++kill) {
        QProcess loop;
        loop.start(child, {temp.db_path(), QString::number(copies), QString::number(students)});
        QVERIFY2(loop.waitForStarted(), qPrintable(loop.errorString()));
        QVERIFY2(next_line(loop) == "ready", qPrintable(loop.readAllStandardError()));
        // The kill lands in whatever step follows a random number of finished operations: what
        // varies is where in the loop it lands, never how long the loop was given.
        const int wanted = kill_points.bounded(1, copies + 1);
        for (int finished = 0; finished < wanted; ++finished)
            QVERIFY2(next_line(loop) == "done", qPrintable(loop.readAllStandardError()));
        loop.kill();
        QVERIFY(loop.waitForFinished(-1));
        QVERIFY2(loop.exitStatus() == QProcess::CrashExit, qPrintable(loop.readAllStandardError()));
        const int reported = wanted + int(loop.readAllStandardOutput().count("done\n"));

        auto db = temp.open();
        QCOMPARE(query(*db, QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});
        QCOMPARE(query(*db, broken_rules), QStringList());
        // Every operation reported finished was kept; beyond them at most the one under way when
        // the kill came was committed.
        const int stored = operations_stored(*db) - stored_before;
        QVERIFY2(stored >= reported && stored <= reported + 1,
                 qPrintable(QStringLiteral("%1 reported, %2 stored").arg(reported).arg(stored)));
        stored_before += stored;
    }
    // The loop got far: the kills fell among returns with their fines and awards.
    auto db = temp.open();
    QVERIFY(query(*db, QStringLiteral("SELECT count(*) FROM DisiplinKayitlari")).value(0).toInt() > kills);
}

QTEST_GUILESS_MAIN(TestCrashSafety)
#include "tst_crash_safety.moc"
