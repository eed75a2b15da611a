// The shared seeded database of test classes: whatever a function did to the rows, the counters,
// the settings, the schema or the connection, the next function starts from the seed.
#include "support/circulation_rows.h"
#include "support/raw_sql.h"
#include "support/reseeded_database.h"

#include <QTest>

#include <sqlite3.h>

using namespace test;

namespace {

// The schema and every row of every table (the engine's counters included), in a fixed order.
QStringList dump(DatabaseManager& db) {
    // The text lines carry no row identity of their own, so a fixed ORDER BY is what lets two
    // dumps be compared with a plain ==.
    QStringList out =
        query(db, QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY type, name"));
    // The table name goes in front of each row, so a row that moved to another table changes the
    // dump.
    for (const QString& table :
         query(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")))
        for (const QString& row : query(db, QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table)))
            out << table + u':' + row;
    return out;
}

// The loan names student 1 and copy K1, so both go in before it. A failing QVERIFY leaves only
// this function; the caller runs on with the test already marked as failed.
void seed(DatabaseManager& db) {
    QVERIFY(db.set_ayar(QStringLiteral("ceza_master_switch"), QStringLiteral("1")));
    insert(db, StudentRow{1, QStringLiteral("Ali"), QStringLiteral("Yılmaz"), QStringLiteral("9-A")});
    insert(db, CopyRow{QStringLiteral("K1"), QStringLiteral("978-1"), QStringLiteral("Sefiller")});
    insert(db,
           LoanRow{1, QStringLiteral("K1"), 1, QStringLiteral("2024-05-01"), QStringLiteral("2024-05-15")});
}

// As an SQLite authorizer this makes preparing a statement fail, whatever the statement does.
int deny_everything(void*, int, const char*, const char*, const char*, const char*) {
    return SQLITE_DENY;
}

} // namespace

// Each test damages the database, calls reset() and compares a new dump with seeded_. The count in
// seedings_ tells the two ways back apart: 1 means the seed was restored without running it again,
// 2 means the database was built anew.
class TestReseededDatabase : public QObject {
    Q_OBJECT

    int seedings_ = 0;
    std::unique_ptr<ReseededDatabase> school_;
    QStringList seeded_;

private slots:
    void init() {
        seedings_ = 0;
        school_ = std::make_unique<ReseededDatabase>([this](DatabaseManager& db) {
            ++seedings_;
            seed(db);
        });
        seeded_ = dump(school_->db());
    }

    void changed_rows_counters_and_settings_come_back() {
        DatabaseManager& db = school_->db();
        insert(db, StudentRow{7, QStringLiteral("Ece"), QStringLiteral("Ak"), QStringLiteral("10-B")});
        raw_conn(db).execute(QStringLiteral("UPDATE Kitaplar SET durum = 'Kayıp'"));
        raw_conn(db).execute(QStringLiteral("DELETE FROM Odunc_Islemleri"));
        // Once committed, these changes are beyond the reach of a mere rollback.
        raw_conn(db).commit();
        QVERIFY(db.set_ayar(QStringLiteral("ceza_master_switch"), QStringLiteral("0")));
        QCOMPARE(db.get_ayar(QStringLiteral("ceza_master_switch")).toString(), QStringLiteral("0"));
        // Without this check a dump blind to the changes would let the comparison after the reset
        // pass.
        QVERIFY(dump(db) != seeded_);

        QCOMPARE(&school_->reset(), &db);
        QCOMPARE(dump(db), seeded_);
        QCOMPARE(db.get_ayar(QStringLiteral("ceza_master_switch")).toString(), QStringLiteral("1"));
        QCOMPARE(seedings_, 1);
    }

    void added_trigger_hook_and_open_transaction_are_undone() {
        DatabaseManager& db = school_->db();
        raw_conn(db).execute(QStringLiteral(
            "CREATE TRIGGER engel BEFORE DELETE ON Kitaplar BEGIN SELECT RAISE(ABORT, 'engellendi'); END"));
        // The update opens a transaction that is deliberately left pending for reset() to meet.
        raw_conn(db).execute(QStringLiteral("UPDATE Ogrenciler SET ad = 'Yarım'"));
        QVERIFY(raw_conn(db).in_transaction());
        // With the hook still in place dump() could not prepare its first query.
        sqlite3_set_authorizer(raw_conn(db).handle(), deny_everything, nullptr);

        QCOMPARE(&school_->reset(), &db);
        QCOMPARE(dump(db), seeded_);
        QCOMPARE(seedings_, 1);
    }

    void changed_schema_or_closed_connection_is_made_afresh_data() {
        QTest::addColumn<bool>("closed");
        QTest::newRow("renamed table") << false;
        QTest::newRow("closed connection") << true;
    }

    void changed_schema_or_closed_connection_is_made_afresh() {
        QFETCH(bool, closed);
        DatabaseManager& db = school_->db();
        insert(db, StudentRow{7, QStringLiteral("Ece"), QStringLiteral("Ak"), QStringLiteral("10-B")});
        if (closed)
            raw_conn(db).close();
        else
            raw_conn(db).execute(QStringLiteral("ALTER TABLE Kitaplar RENAME TO Kitaplar_eski"));

        // The dump goes through the reference reset() returns, not through db, because the rebuilt
        // database may be another object.
        QCOMPARE(dump(school_->reset()), seeded_);
        QCOMPARE(seedings_, 2);
    }
};

QTEST_GUILESS_MAIN(TestReseededDatabase)
#include "tst_reseeded_database.moc"
