/*
 * Checks how DatabaseManager reads and writes settings in the SistemAyarlari table, and what
 * callers get when the database fails. The tests call get_ayar, set_ayar or read_ayar and compare
 * the answer with the raw row, the captured output or the transaction state. The raw connection
 * has two roles: it confirms what was written, and it provokes failures by being closed or by
 * carrying triggers. The text <yok> marks a missing row, which keeps it apart from a stored empty
 * text.
 */
#include "core/output.h"
#include "support/raw_sql.h"
#include "support/temp_database.h"

#include <QTest>

class TestDbSettings : public QObject {
    Q_OBJECT

private slots:
    void init() { db = tdb.open(); }
    void cleanup() { db.reset(); }

    void missing_key_stores_its_default_data();
    void missing_key_stores_its_default();
    void stored_empty_text_wins_over_a_default();
    void values_are_stored_as_text_data();
    void values_are_stored_as_text();
    void read_tells_missing_from_failed();
    void failures_after_close_are_logged();
    void failed_write_leaves_no_transaction_open();
    void every_change_is_read_at_once_data();
    void every_change_is_read_at_once();

private:
    QString read_now(const QString& key) {
        const auto value = db->read_ayar(key);
        return value ? value->toString() : QStringLiteral("<yok>");
    }

    // Bypasses the manager and returns the column as a QVariant rather than a string. Qt 6 does
    // not treat a number and a text as equal, so comparing with this result also proves that the
    // value was stored as text.
    QVariant stored(const QString& key) {
        const auto row =
            test::raw_conn(*db)
                .execute(QStringLiteral("SELECT ayar_degeri FROM SistemAyarlari WHERE ayar_adi = ?"), {key})
                .fetchone();
        return row ? row->at(0) : QVariant(QStringLiteral("<yok>"));
    }

    // Declared before db so that db, opened from it, is destroyed first.
    test::TempDatabase tdb;
    std::unique_ptr<DatabaseManager> db;
};

void TestDbSettings::missing_key_stores_its_default_data() {
    QTest::addColumn<QVariant>("fallback");
    QTest::addColumn<QVariant>("stored_text");
    QTest::newRow("text") << QVariant(QStringLiteral("15")) << QVariant(QStringLiteral("15"));
    QTest::newRow("number") << QVariant(15) << QVariant(QStringLiteral("15"));
    QTest::newRow("empty text") << QVariant(QStringLiteral("")) << QVariant(QStringLiteral(""));
    QTest::newRow("zero") << QVariant(0) << QVariant(QStringLiteral("0"));
    // A null default is handed back but writes no row.
    QTest::newRow("none") << QVariant() << QVariant(QStringLiteral("<yok>"));
}

void TestDbSettings::missing_key_stores_its_default() {
    QFETCH(QVariant, fallback);
    QFETCH(QVariant, stored_text);
    // The data tag becomes part of the key, so the row "zero" does not find what "number" stored.
    const QString key = QStringLiteral("odunc_gun_sayisi_") + QString::fromUtf8(QTest::currentDataTag());
    const QVariant first = db->get_ayar(key, fallback);
    // The first read answers the default as given (a number stays a number).
    QCOMPARE(first.typeId(), fallback.typeId());
    QCOMPARE(first, fallback);
    QCOMPARE(stored(key), stored_text);
    // The key now has a row, so a different default must lose and the stored text comes back: 15
    // went in as a number and returns as "15". An empty text is not a null QVariant in Qt 6, so
    // only the row "none" skips this.
    if (!fallback.isNull())
        QCOMPARE(db->get_ayar(key, QStringLiteral("başka")), stored_text);
    QVERIFY(!test::raw_conn(*db).in_transaction());
}

void TestDbSettings::stored_empty_text_wins_over_a_default() {
    QVERIFY(db->set_ayar(QStringLiteral("okul_adi"), QStringLiteral("")));
    QCOMPARE(db->get_ayar(QStringLiteral("okul_adi"), QStringLiteral("Okul")), QVariant(QStringLiteral("")));
    // This test never writes ceza_senaryo, yet expects "Para" and not the default it passes, so an
    // opened database has to supply that value already.
    QCOMPARE(db->get_ayar(QStringLiteral("ceza_senaryo"), QStringLiteral("Hibrit")),
             QVariant(QStringLiteral("Para")));
}

void TestDbSettings::values_are_stored_as_text_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("true") << QVariant(true) << "True";
    QTest::newRow("false") << QVariant(false) << "False";
    QTest::newRow("float whole") << QVariant(2.0) << "2.0";
    // The expected text has 17 significant digits, as many as this double needs to be read back
    // unchanged; 0.3 would be a different number.
    QTest::newRow("float sum") << QVariant(0.1 + 0.2) << "0.30000000000000004";
    QTest::newRow("int") << QVariant(25) << "25";
    QTest::newRow("negative int") << QVariant(qint64(-4)) << "-4";
    // An explicit null is written as the word None, unlike a null default in get_ayar, which
    // stores nothing.
    QTest::newRow("none") << QVariant() << "None";
    QTest::newRow("text") << QVariant(QStringLiteral("Ambargo")) << "Ambargo";
}

void TestDbSettings::values_are_stored_as_text() {
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    QVERIFY(db->set_ayar(QStringLiteral("deneme"), value));
    QCOMPARE(stored(QStringLiteral("deneme")), QVariant(text));
}

void TestDbSettings::read_tells_missing_from_failed() {
    QVERIFY(!db->read_ayar(QStringLiteral("yok")).has_value());
    QCOMPARE(db->read_ayar(QStringLiteral("kasa_bakiye"))->toString(), QStringLiteral("0.0"));
    test::raw_conn(*db).close();
    QVERIFY_THROWS_EXCEPTION(sql::Error, db->read_ayar(QStringLiteral("kasa_bakiye")));
}

void TestDbSettings::failures_after_close_are_logged() {
    test::raw_conn(*db).close();
    core::OutputCapture capture;
    // get_ayar turns the failure into a log line and the caller's default, where read_ayar throws.
    QCOMPARE(db->get_ayar(QStringLiteral("odunc_gun_sayisi"), 15), QVariant(15));
    QVERIFY(!db->set_ayar(QStringLiteral("odunc_gun_sayisi"), 20));
    QCOMPARE(capture.logged().size(), 2);
    QCOMPARE(capture.logged()[0], QStringLiteral("Ayar okuma hatası: Cannot operate on a closed database."));
    QCOMPARE(capture.logged()[1],
             QStringLiteral("Ayar kaydetme hatası: Cannot operate on a closed database."));
    QVERIFY(capture.printed().isEmpty());
}

void TestDbSettings::failed_write_leaves_no_transaction_open() {
    // A trigger stands in for any failure of the write itself.
    test::raw_conn(*db).execute(
        QStringLiteral("CREATE TRIGGER no_write BEFORE INSERT ON SistemAyarlari "
                       "WHEN NEW.ayar_adi = 'kilitli' BEGIN SELECT RAISE(ABORT, 'kilitli ayar'); END"));
    core::OutputCapture capture;
    QVERIFY(!db->set_ayar(QStringLiteral("kilitli"), 1));
    QCOMPARE(capture.logged(), QStringList{QStringLiteral("Ayar kaydetme hatası: kilitli ayar")});
    // RAISE(ABORT) undoes the failing statement but leaves a surrounding SQLite transaction open,
    // so ending it is up to set_ayar.
    QVERIFY(!test::raw_conn(*db).in_transaction());
}

void TestDbSettings::every_change_is_read_at_once_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("afterwards");
    QTest::newRow("stored") << "set_ayar"
                            << "yeni";
    QTest::newRow("written by another statement") << "update"
                                                  << "yeni";
    QTest::newRow("whole table emptied") << "delete all"
                                         << "<yok>";
    QTest::newRow("rolled back") << "rollback"
                                 << "eski";
    QTest::newRow("undone inside a durable unit") << "unit rollback"
                                                  << "eski";
    QTest::newRow("transaction aborted by the engine") << "abort"
                                                       << "eski";
}

void TestDbSettings::every_change_is_read_at_once() {
    QFETCH(QString, change);
    QFETCH(QString, afterwards);
    const QString key = QStringLiteral("ceza_gunluk_bedel");
    sql::Connection& conn = test::raw_conn(*db);
    QVERIFY(db->set_ayar(key, QStringLiteral("eski")));
    // Reading before the change matters: a value remembered from this read would show up as stale
    // afterwards.
    QCOMPARE(read_now(key), QStringLiteral("eski"));
    // A failing insert makes the engine roll the whole transaction back.
    conn.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS kesinti (x)"));
    // RAISE(ROLLBACK) ends the whole transaction inside SQLite, so the pending update vanishes
    // without a call to conn.rollback().
    conn.execute(QStringLiteral("CREATE TRIGGER IF NOT EXISTS kes BEFORE INSERT ON kesinti "
                                "BEGIN SELECT RAISE(ROLLBACK, 'disk dolu'); END"));
    const QString update =
        QStringLiteral("UPDATE SistemAyarlari SET ayar_degeri = 'yeni' WHERE ayar_adi = ?");

    // Held in an optional because one case needs it, and declared at function level so that the
    // unit still exists during the final reads.
    std::optional<sql::DurableUnit> unit;
    if (change == u"unit rollback")
        unit.emplace(conn);
    if (change == u"set_ayar") {
        QVERIFY(db->set_ayar(key, QStringLiteral("yeni")));
    } else if (change == u"delete all") {
        conn.execute(QStringLiteral("DELETE FROM SistemAyarlari"));
        conn.commit();
    } else {
        conn.execute(update, {key});
        // The change is seen before it is committed, then its undoing is seen too.
        QCOMPARE(read_now(key), QStringLiteral("yeni"));
        if (change == u"update")
            conn.commit();
        else if (change == u"abort")
            QVERIFY_THROWS_EXCEPTION(sql::Error,
                                     conn.execute(QStringLiteral("INSERT INTO kesinti VALUES (1)")));
        else
            conn.rollback();
    }
    QCOMPARE(read_now(key), afterwards);
    // get_ayar without a default yields an empty text for a missing row, so <yok> is mapped to
    // QString().
    QCOMPARE(db->get_ayar(key).toString(), afterwards == u"<yok>" ? QString() : afterwards);
}

QTEST_GUILESS_MAIN(TestDbSettings)
#include "tst_db_settings.moc"
