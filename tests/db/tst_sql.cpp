/*
 * Exercises the SQLite wrapper against real files: connections, cursors and rows, error kinds, the
 * statement cache, and the scopes WriteGuard, DurableUnit and ReadSnapshot. Each test function
 * starts with an empty table t in a file named after it, and a second connection to that file
 * shows what is really stored as opposed to merely pending. A data change opens a transaction by
 * itself, which lasts until commit() or rollback(). The scopes build on that rule: a guard undoes
 * what it began, a unit holds back the commits made inside it, and a snapshot spans reads while
 * leaving writes as they are.
 */
#include "db/sql.h"
#include "db/statement_cache.h"
#include "support/patience.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sqlite3.h>

#include <functional>

// Test data columns carry their values through Qt's meta-type system, so the enum has to be known
// there before addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(sql::UnitUndo)

class TestSql : public QObject {
    Q_OBJECT

private slots:
    void init();
    // Runs after a failed test too, so a transaction left open by one function ends with its
    // connection. Some tests have closed the connection already, which relies on a second close
    // being harmless.
    void cleanup() { conn.close(); }

    void statement_kinds_and_transactions_data();
    void statement_kinds_and_transactions();
    void commit_and_rollback_are_harmless_when_nothing_is_open();
    void begin_immediate_fails_inside_an_open_transaction();
    void rows_by_position_and_name();
    void values_keep_their_types();
    void rowcount_lastrowid_and_executemany();
    void error_kinds();
    void wrong_binding_count_and_multiple_statements();
    void closed_connection_throws();
    void use_from_another_thread_throws();
    void write_guard_rolls_back_only_what_it_began();
    void durable_unit_gathers_commits_into_one();
    void durable_unit_keeps_each_operation_rules();
    void durable_unit_undoes_its_first_operation_alone();
    void durable_unit_leaves_foreign_pending_work_alone();
    void durable_unit_failing_final_commit_writes_nothing();
    void durable_unit_aborted_by_the_engine_fails_with_its_error();
    void whole_durable_unit_is_undone_by_any_rollback();
    void durable_unit_left_by_an_exception_data();
    void durable_unit_left_by_an_exception();
    void read_snapshot_leaves_writes_their_rules();
    void read_snapshot_ends_its_read_transaction();
    void statement_run_again_is_not_prepared_again();
    void two_cursors_of_one_text_read_their_own_rows();
    void cache_keeps_the_statements_used_last();
    void statement_put_aside_half_read_holds_no_lock();
    void cached_statement_sees_columns_another_connection_added();
    void closing_ends_statements_still_held();
    void statements_stop_when_asked();

private:
    // Declared before conn and therefore destroyed after it: the database file is closed by the
    // time the directory is removed.
    QTemporaryDir dir;
    sql::Connection conn;
};

// Runs before each function and before each data row of a function. Rows of one function share a
// file, hence IF NOT EXISTS and the DELETE; an emptied table also hands out ids from 1 again,
// which several tests count on. Tests that open the file a second time must build the same name,
// "t" plus the function name plus ".db".
void TestSql::init() {
    conn = sql::Connection::open(dir.filePath(QStringLiteral("t%1.db").arg(QTest::currentTestFunction())));
    conn.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS t (id INTEGER PRIMARY KEY, ad TEXT NOT NULL UNIQUE, n REAL)"));
    conn.execute(QStringLiteral("DELETE FROM t"));
    // The DELETE opened a transaction; left pending, it would make the first in_transaction()
    // check of a test true and keep other connections from writing.
    conn.commit();
}

void TestSql::statement_kinds_and_transactions_data() {
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("opens");
    QTest::newRow("insert") << "INSERT INTO t (ad) VALUES ('a')" << true;
    // The keyword must be found behind a line comment, a block comment and blanks, and in lower
    // case.
    QTest::newRow("insert after comment") << "-- yorum\n  /* blok */ insert INTO t (ad) VALUES ('b')" << true;
    QTest::newRow("update") << "UPDATE t SET n = 1" << true;
    QTest::newRow("delete") << "DELETE FROM t" << true;
    QTest::newRow("replace") << "REPLACE INTO t (ad) VALUES ('c')" << true;
    QTest::newRow("insert or ignore") << "INSERT OR IGNORE INTO t (ad) VALUES ('d')" << true;
    QTest::newRow("select") << "SELECT * FROM t" << false;
    QTest::newRow("pragma") << "PRAGMA table_info(t)" << false;
    QTest::newRow("create") << "CREATE TABLE IF NOT EXISTS u (x)" << false;
    QTest::newRow("alter") << "ALTER TABLE t ADD COLUMN extra_col TEXT" << false;
    QTest::newRow("drop") << "DROP TABLE IF EXISTS nothing_here" << false;
}

// The table is empty here, so the update and delete rows change nothing and still open a
// transaction: the kind of statement decides, not the number of rows touched.
void TestSql::statement_kinds_and_transactions() {
    QFETCH(QString, statement);
    QFETCH(bool, opens);
    conn.execute(statement).fetchall();
    QCOMPARE(conn.in_transaction(), opens);
    conn.rollback();
    QVERIFY(!conn.in_transaction());
}

// Both calls come first on an idle connection, where they must not throw. After that one row is
// committed and one rolled back, so the final count of 1 is 'x' alone.
void TestSql::commit_and_rollback_are_harmless_when_nothing_is_open() {
    conn.commit();
    conn.rollback();
    conn.execute(QStringLiteral("INSERT INTO t (ad) VALUES ('x')"));
    conn.commit();
    QVERIFY(!conn.in_transaction());
    conn.execute(QStringLiteral("INSERT INTO t (ad) VALUES ('y')"));
    conn.rollback();
    QCOMPARE(conn.execute(QStringLiteral("SELECT count(*) FROM t")).fetchone()->at(0).toInt(), 1);
}

void TestSql::begin_immediate_fails_inside_an_open_transaction() {
    // An explicit BEGIN is tracked like the implicit one: in_transaction() reports it and commit()
    // ends it.
    conn.execute(QStringLiteral("BEGIN IMMEDIATE"));
    QVERIFY(conn.in_transaction());
    conn.commit();
    // No row matches, yet the update opens a transaction. SQLite does not nest transactions, so
    // the BEGIN that follows has to fail, and the failure must leave the open one as it was.
    conn.execute(QStringLiteral("UPDATE t SET n = 2"));
    QVERIFY_THROWS_EXCEPTION(sql::Error, conn.execute(QStringLiteral("BEGIN IMMEDIATE")));
    QVERIFY(conn.in_transaction());
}

void TestSql::rows_by_position_and_name() {
    conn.execute(QStringLiteral("INSERT INTO t (ad, n) VALUES (?, ?)"), {QStringLiteral("Ayşe"), 2.5});
    // The alias is in mixed case to show both sides of name handling: lookup ignores case, while
    // names() gives the spelling of the query back.
    const auto row = conn.execute(QStringLiteral("SELECT id, ad AS Ogrenci_Adi, n FROM t")).fetchone();
    QVERIFY(row);
    QCOMPARE(row->size(), 3);
    QCOMPARE((*row)[1].toString(), QStringLiteral("Ayşe"));
    QCOMPARE((*row)[u"ogrenci_adi"].toString(), QStringLiteral("Ayşe"));
    QCOMPARE((*row)[u"OGRENCI_ADI"].toString(), QStringLiteral("Ayşe"));
    QCOMPARE(row->names(),
             (QStringList{QStringLiteral("id"), QStringLiteral("Ogrenci_Adi"), QStringLiteral("n")}));
    QCOMPARE(row->to_map().value(QStringLiteral("n")).toDouble(), 2.5);
    // An unknown column name throws instead of yielding a null value, so a misspelled name cannot
    // pass for an empty column.
    QVERIFY_THROWS_EXCEPTION(sql::Error, (*row)[u"yok"]);

    sql::Cursor c = conn.cursor();
    // With no matching row fetchone() gives an empty result rather than a row of nulls, and
    // fetchall() an empty list; neither is an error.
    QVERIFY(!c.execute(QStringLiteral("SELECT * FROM t WHERE ad = ?"), {QStringLiteral("yok")}).fetchone());
    QVERIFY(c.execute(QStringLiteral("SELECT * FROM t WHERE 0")).fetchall().isEmpty());
}

void TestSql::values_keep_their_types() {
    // Columns declared without a type have no affinity, so SQLite stores each value in the type it
    // was bound with. A declared type could convert it and hide a wrong binding.
    conn.execute(QStringLiteral("CREATE TABLE v (a, b, c, d, e)"));
    conn.execute(QStringLiteral("INSERT INTO v VALUES (?, ?, ?, ?, ?)"),
                 {qint64(1) << 40, 0.5, QStringLiteral("ğ"), QByteArray("\x00\x01", 2), QVariant()});
    // The value 1 << 40 does not fit in 32 bits, so a binding or a read through int would lose it.
    // The blob starts with a zero byte and would come back empty if its length were taken from a C
    // string.
    const auto row = conn.execute(QStringLiteral("SELECT * FROM v")).fetchone();
    QCOMPARE(row->at(0).typeId(), QMetaType::LongLong);
    QCOMPARE(row->at(0).toLongLong(), qint64(1) << 40);
    QCOMPARE(row->at(1).typeId(), QMetaType::Double);
    QCOMPARE(row->at(2).toString(), QStringLiteral("ğ"));
    QCOMPARE(row->at(3).toByteArray(), QByteArray("\x00\x01", 2));
    QVERIFY(row->at(4).isNull());
    // A bound true is stored as 1, as the stored flags expect.
    conn.execute(QStringLiteral("UPDATE v SET a = ?"), {true});
    QCOMPARE(conn.execute(QStringLiteral("SELECT a FROM v")).fetchone()->at(0).toLongLong(), 1);
}

void TestSql::rowcount_lastrowid_and_executemany() {
    sql::Cursor c = conn.cursor();
    // The count adds up over the three parameter sets, one row each. The ids start at 1 in the
    // empty table, so the last one is 3.
    c.executemany(QStringLiteral("INSERT INTO t (ad) VALUES (?)"),
                  {{QStringLiteral("a")}, {QStringLiteral("b")}, {QStringLiteral("c")}});
    QCOMPARE(c.rowcount(), 3);
    QCOMPARE(c.lastrowid(), 3);
    c.execute(QStringLiteral("UPDATE t SET n = 1 WHERE ad IN (?, ?)"),
              {QStringLiteral("a"), QStringLiteral("c")});
    // Two of the three names are in the list, and the count is that of this statement alone, not
    // added to the earlier 3.
    QCOMPARE(c.rowcount(), 2);
    c.execute(QStringLiteral("SELECT * FROM t"));
    // A read has no count of changed rows; -1 marks that, even though three rows are waiting to be
    // fetched.
    QCOMPARE(c.rowcount(), -1);
    QCOMPARE(c.fetchall().size(), 3);
    // executemany() is for writes: a statement that returns rows is refused, as the rows of the
    // separate runs would have nowhere to go.
    QVERIFY_THROWS_EXCEPTION(sql::Error, c.executemany(QStringLiteral("SELECT ?"), {{1}}));
}

void TestSql::error_kinds() {
    conn.execute(QStringLiteral("INSERT INTO t (ad) VALUES ('a')"));
    // Reduces a failure to its kind and whether a duplicate caused it. A statement that
    // unexpectedly succeeds gives Internal, which none of the comparisons below expects, so it
    // fails the test.
    auto kind_of = [&](const QString& statement) {
        try {
            conn.execute(statement);
        } catch (const sql::Error& e) {
            return std::make_pair(e.kind(), e.is_uniqueness_violation());
        }
        return std::make_pair(sql::ErrorKind::Internal, false);
    };
    QCOMPARE(kind_of(QStringLiteral("SELECT missing FROM t")),
             std::make_pair(sql::ErrorKind::Operational, false));
    QCOMPARE(kind_of(QStringLiteral("INSERT INTO t (ad) VALUES ('a')")),
             std::make_pair(sql::ErrorKind::Integrity, true));
    // The first insert received id 1, so this one collides on the primary key and not on the name.
    // SQLite reports the two with different extended codes; both must count as a uniqueness
    // violation.
    QCOMPARE(kind_of(QStringLiteral("INSERT INTO t (id, ad) VALUES (1, 'z')")),
             std::make_pair(sql::ErrorKind::Integrity, true));
    // Leaving out ad breaks NOT NULL: still an integrity error, but not a duplicate, so callers
    // can tell the two apart.
    QCOMPARE(kind_of(QStringLiteral("INSERT INTO t (n) VALUES (1)")),
             std::make_pair(sql::ErrorKind::Integrity, false));
    // A failed statement undoes only itself: the transaction it joined stays usable.
    QVERIFY(conn.in_transaction());
    QCOMPARE(conn.execute(QStringLiteral("SELECT count(*) FROM t")).fetchone()->at(0).toInt(), 1);
}

void TestSql::wrong_binding_count_and_multiple_statements() {
    // Two placeholders with one value are refused; SQLite itself would silently read the unbound
    // one as NULL.
    QVERIFY_THROWS_EXCEPTION(sql::Error, conn.execute(QStringLiteral("SELECT ?, ?"), {1}));
    QVERIFY_THROWS_EXCEPTION(sql::Error, conn.execute(QStringLiteral("SELECT 1; SELECT 2")));
    // Only a second statement is refused. A closing semicolon and a comment behind it are allowed.
    QCOMPARE(conn.execute(QStringLiteral("SELECT 1; -- son")).fetchone()->at(0).toInt(), 1);
}

void TestSql::closed_connection_throws() {
    // The cursor is taken while the connection is open, so its later use shows that it notices the
    // close.
    sql::Cursor c = conn.cursor();
    conn.close();
    QVERIFY(!conn.is_open());
    QVERIFY_THROWS_EXCEPTION(sql::Error, c.execute(QStringLiteral("SELECT 1")));
    // On an open connection commit() with nothing pending does nothing; on a closed one it throws.
    QVERIFY_THROWS_EXCEPTION(sql::Error, conn.commit());
    conn.close(); // a second close is harmless
}

void TestSql::use_from_another_thread_throws() {
    sql::Cursor c = conn.cursor();
    // The worker only records what happened. The flags are plain bools, which is enough because
    // they are read after wait() has seen the thread end.
    bool conn_refused = false;
    bool cursor_refused = false;
    QThread* worker = QThread::create([&] {
        try {
            conn.execute(QStringLiteral("SELECT 1"));
        } catch (const sql::Error& e) {
            // The kind matters: Programming marks wrong use of the connection, apart from the
            // errors the engine reports.
            conn_refused = e.kind() == sql::ErrorKind::Programming;
        }
        try {
            c.execute(QStringLiteral("SELECT 1"));
        } catch (const sql::Error& e) {
            cursor_refused = e.kind() == sql::ErrorKind::Programming;
        }
    });
    worker->start();
    QVERIFY(worker->wait(test::patience_ms));
    delete worker;
    QVERIFY(conn_refused);
    QVERIFY(cursor_refused);
    // The refused calls left nothing behind, so the same cursor still works on the thread that
    // made it.
    QCOMPARE(c.execute(QStringLiteral("SELECT 7")).fetchone()->at(0).toInt(), 7);
}

// Three cases in turn: a guard that began the transaction and is not committed, a guard inside a
// transaction someone else opened, and a guard that is committed.
void TestSql::write_guard_rolls_back_only_what_it_began() {
    {
        sql::WriteGuard guard(conn);
        conn.execute(QStringLiteral("INSERT INTO t (ad) VALUES ('kayıp')"));
    }
    QVERIFY(!conn.in_transaction());
    QCOMPARE(conn.execute(QStringLiteral("SELECT count(*) FROM t")).fetchone()->at(0).toInt(), 0);

    // This insert opens the transaction before the guard exists, so the guard does not own it and
    // must not end it.
    conn.execute(QStringLiteral("INSERT INTO t (ad) VALUES ('başkasının')"));
    {
        sql::WriteGuard guard(conn);
        conn.execute(QStringLiteral("INSERT INTO t (ad) VALUES ('benim')"));
    }
    QVERIFY(conn.in_transaction());
    conn.commit();
    // Both rows are there: the guard, though never committed, left its own insert to the owner of
    // the transaction.
    QCOMPARE(conn.execute(QStringLiteral("SELECT count(*) FROM t")).fetchone()->at(0).toInt(), 2);

    {
        sql::WriteGuard guard(conn);
        conn.execute(QStringLiteral("INSERT INTO t (ad) VALUES ('kalıcı')"));
        // Without this call the guard would roll the row back at the closing brace, as in the
        // first case, and the count would stay 2.
        guard.commit();
    }
    QCOMPARE(conn.execute(QStringLiteral("SELECT count(*) FROM t")).fetchone()->at(0).toInt(), 3);
}

namespace {

// A connection sees its own pending rows, so only a separate one can tell what is committed in the
// file. It is closed on return and leaves no lock behind.
int rows_seen_by_another_connection(const QString& path) {
    sql::Connection other = sql::Connection::open(path);
    return other.execute(QStringLiteral("SELECT count(*) FROM t")).fetchone()->at(0).toInt();
}

} // namespace

void TestSql::durable_unit_gathers_commits_into_one() {
    const QString path = dir.filePath(QStringLiteral("tdurable_unit_gathers_commits_into_one.db"));
    {
        sql::DurableUnit unit(conn);
        conn.execute(QStringLiteral("INSERT INTO t (ad) VALUES ('iade')"));
        conn.commit();
        // Inside the unit in_transaction() speaks of the current operation, not of the unit: after
        // its commit it is false, although nothing has been stored yet.
        QVERIFY(!conn.in_transaction());
        conn.execute(QStringLiteral("INSERT INTO t (ad) VALUES ('ceza')"));
        conn.commit();
        // Kept by both operations, yet not on disk until the unit ends.
        QCOMPARE(rows_seen_by_another_connection(path), 0);
        // Here the two gathered commits reach the file together, so the other connection goes from
        // 0 rows straight to 2.
        unit.finish();
    }
    QCOMPARE(rows_seen_by_another_connection(path), 2);
    QVERIFY(!conn.in_transaction());
}

// The unit is left without finish(). In this mode its end still stores what the operations
// committed, and drops what they did not.
void TestSql::durable_unit_keeps_each_operation_rules() {
    {
        sql::DurableUnit unit(conn);
        conn.execute(QStringLiteral("INSERT INTO t (ad) VALUES ('iade')"));
        conn.commit();
        {
            // A write that fails half-way undoes itself only.
            sql::WriteGuard guard(conn);
            // This insert succeeds and the next one hits the unique name, so the guard has
            // something to undo when it goes.
            conn.execute(QStringLiteral("INSERT INTO t (ad) VALUES ('yarım')"));
            QVERIFY_THROWS_EXCEPTION(sql::Error,
                                     conn.execute(QStringLiteral("INSERT INTO t (ad) VALUES ('iade')")));
        }
        conn.execute(QStringLiteral("INSERT INTO t (ad) VALUES ('geri alınan')"));
        // Goes back to the last commit inside the unit, not to its beginning; 'iade' stays.
        conn.rollback();
        conn.execute(QStringLiteral("INSERT INTO t (ad) VALUES ('kimsenin')")); // never committed: dropped
    }
    QStringList names;
    for (const sql::Row& r : conn.execute(QStringLiteral("SELECT ad FROM t ORDER BY id")).fetchall())
        names << r[0].toString();
    // Of four names written only 'iade' remains: 'yarım' went with its guard, 'geri alınan' with
    // the rollback, and 'kimsenin' with the end of the unit.
    QCOMPARE(names, QStringList{QStringLiteral("iade")});
    QVERIFY(!conn.in_transaction());
}

void TestSql::durable_unit_undoes_its_first_operation_alone() {
    // Committed before the unit begins, so undoing back to the unit's beginning must not touch it.
    // It also supplies the duplicate that makes the guarded write fail.
    conn.execute(QStringLiteral("INSERT INTO t (ad) VALUES ('önceki')"));
    conn.commit();
    {
        sql::DurableUnit unit(conn);
        {
            // Before the unit's first commit there is no mark to go back to but its beginning.
            sql::WriteGuard guard(conn);
            conn.execute(QStringLiteral("INSERT INTO t (ad) VALUES ('yarım')"));
            QVERIFY_THROWS_EXCEPTION(sql::Error,
                                     conn.execute(QStringLiteral("INSERT INTO t (ad) VALUES ('önceki')")));
        }
        // The undo took the first operation back but did not end the unit; the next insert and
        // commit are gathered as usual.
        QVERIFY(!conn.in_transaction());
        conn.execute(QStringLiteral("INSERT INTO t (ad) VALUES ('iade')"));
        conn.commit();
        conn.execute(QStringLiteral("INSERT INTO t (ad) VALUES ('geri alınan')"));
        conn.rollback();
        unit.finish();
    }
    QStringList names;
    for (const sql::Row& r : conn.execute(QStringLiteral("SELECT ad FROM t ORDER BY id")).fetchall())
        names << r[0].toString();
    // The row from before the unit and the one operation committed in it; both undone writes, one
    // before and one after that commit, are missing.
    QCOMPARE(names, (QStringList{QStringLiteral("önceki"), QStringLiteral("iade")}));
    QVERIFY(!conn.in_transaction());
}

void TestSql::durable_unit_leaves_foreign_pending_work_alone() {
    // Left uncommitted on purpose: the unit starts while a transaction of someone else is open,
    // and so cannot hold commits back in one of its own.
    conn.execute(QStringLiteral("INSERT INTO t (ad) VALUES ('önceki')"));
    {
        sql::DurableUnit unit(conn);
        conn.execute(QStringLiteral("INSERT INTO t (ad) VALUES ('sonraki')"));
        conn.commit(); // an ordinary commit: it carries the earlier pending row too
        QVERIFY(!conn.in_transaction());
    }
    QCOMPARE(conn.execute(QStringLiteral("SELECT count(*) FROM t")).fetchone()->at(0).toInt(), 2);
}

namespace {

QStringList names_in_t(sql::Connection& conn) {
    QStringList names;
    for (const sql::Row& r : conn.execute(QStringLiteral("SELECT ad FROM t ORDER BY id")).fetchall())
        names << r[0].toString();
    return names;
}

} // namespace

void TestSql::whole_durable_unit_is_undone_by_any_rollback() {
    const QString path = dir.filePath(QStringLiteral("twhole_durable_unit_is_undone_by_any_rollback.db"));
    {
        // In this mode operations cannot be undone one by one: a rollback with something to undo
        // ends the unit and discards the commits gathered before it.
        sql::DurableUnit unit(conn, sql::UnitUndo::whole_unit);
        conn.execute(QStringLiteral("INSERT INTO t (ad) VALUES ('iade')"));
        conn.commit();
        {
            // An operation that writes nothing before it fails has nothing to undo.
            sql::WriteGuard guard(conn);
            QVERIFY_THROWS_EXCEPTION(sql::Error,
                                     conn.execute(QStringLiteral("INSERT INTO t (ad) VALUES ('iade')")));
        }
        conn.execute(QStringLiteral("INSERT INTO t (ad) VALUES ('ceza')"));
        conn.commit();
        {
            sql::WriteGuard guard(conn);
            // Unlike the guarded operation before, this one has written a row when it fails. The
            // guard's rollback therefore takes 'iade' and 'ceza' along with 'yarım'.
            conn.execute(QStringLiteral("INSERT INTO t (ad) VALUES ('yarım')"));
            QVERIFY_THROWS_EXCEPTION(sql::Error,
                                     conn.execute(QStringLiteral("INSERT INTO t (ad) VALUES ('ceza')")));
        }
        // The unit is over: nothing more runs inside it, not even a read, and it ends failed.
        QVERIFY_THROWS_EXCEPTION(sql::Error,
                                 conn.execute(QStringLiteral("INSERT INTO t (ad) VALUES ('sonra')")));
        QVERIFY_THROWS_EXCEPTION(sql::Error, conn.execute(QStringLiteral("SELECT count(*) FROM t")));
        // The caller learns here that nothing was stored, even if it ignored the earlier errors.
        QVERIFY_THROWS_EXCEPTION(sql::Error, unit.finish());
    }
    QCOMPARE(rows_seen_by_another_connection(path), 0);
    QVERIFY(!conn.in_transaction());
    {
        // Work left uncommitted cannot be dropped alone either: the unit fails rather than
        // reporting the other operations' work stored.
        sql::DurableUnit unit(conn, sql::UnitUndo::whole_unit);
        // The name is free again because the failed unit stored nothing; had its row survived, the
        // unique constraint would refuse this one.
        conn.execute(QStringLiteral("INSERT INTO t (ad) VALUES ('iade')"));
        conn.commit();
        conn.execute(QStringLiteral("INSERT INTO t (ad) VALUES ('kimsenin')"));
        QVERIFY_THROWS_EXCEPTION(sql::Error, unit.finish());
    }
    QCOMPARE(rows_seen_by_another_connection(path), 0);
    // After the unit the connection commits on its own again.
    conn.execute(QStringLiteral("INSERT INTO t (ad) VALUES ('yeni')"));
    conn.commit();
    // Only 'yeni' is counted, so the second unit left nothing behind either, and this commit went
    // to the file at once.
    QCOMPARE(rows_seen_by_another_connection(path), 1);
}

// Both rows run the same steps, one committed insert and then an exception; only the undo mode
// decides whether the insert is kept.
void TestSql::durable_unit_left_by_an_exception_data() {
    QTest::addColumn<sql::UnitUndo>("undo");
    QTest::addColumn<QStringList>("kept");
    QTest::newRow("each operation keeps its commit")
        << sql::UnitUndo::each_operation << QStringList{QStringLiteral("iade")};
    QTest::newRow("whole unit keeps nothing") << sql::UnitUndo::whole_unit << QStringList{};
}

void TestSql::durable_unit_left_by_an_exception() {
    QFETCH(sql::UnitUndo, undo);
    QFETCH(QStringList, kept);
    // The unit lives inside the try block, so unwinding destroys it before the handler runs, and
    // the checks below see its final state.
    try {
        sql::DurableUnit unit(conn, undo);
        conn.execute(QStringLiteral("INSERT INTO t (ad) VALUES ('iade')"));
        conn.commit();
        // The error does not come from the database, so the unit can notice it only through being
        // left without finish().
        throw std::runtime_error("ödül hesaplanamadı");
    } catch (const std::runtime_error&) {
    }
    QVERIFY(!conn.in_transaction());
    // The list is read through conn itself, which also sees pending rows; the check before it
    // rules out that 'iade' is merely pending.
    QCOMPARE(names_in_t(conn), kept);
}

void TestSql::durable_unit_failing_final_commit_writes_nothing() {
    const QString path = dir.filePath(QStringLiteral("tdurable_unit_failing_final_commit_writes_nothing.db"));
    sql::Connection reader = sql::Connection::open(path);
    // A plain BEGIN takes no lock until the first read. It then keeps the shared lock until the
    // transaction ends, even though the empty table is read through at once.
    reader.execute(QStringLiteral("BEGIN"));
    sql::Cursor open_read = reader.execute(QStringLiteral("SELECT * FROM t")); // holds a shared lock
    {
        sql::DurableUnit unit(conn);
        conn.execute(QStringLiteral("INSERT INTO t (ad) VALUES ('iade')"));
        conn.commit();
        // Writing to the file needs it exclusively, which the reader's lock prevents. The inner
        // commit() did not fail, as it touched no file; the error appears only here.
        QVERIFY_THROWS_EXCEPTION(sql::Error, unit.finish());
    }
    // Ends the read and its lock; otherwise the ordinary commit further down would fail for the
    // same reason.
    reader.rollback();
    QVERIFY(!conn.in_transaction());
    // The row is dropped, not left pending for a later commit to carry into the file.
    QCOMPARE(rows_seen_by_another_connection(path), 0);
    // The connection works normally afterwards.
    conn.execute(QStringLiteral("INSERT INTO t (ad) VALUES ('sonra')"));
    conn.commit();
    QCOMPARE(rows_seen_by_another_connection(path), 1);
}

void TestSql::durable_unit_aborted_by_the_engine_fails_with_its_error() {
    // A full disk or an I/O error makes the engine roll the whole transaction back; a trigger
    // does the same on demand.
    conn.execute(QStringLiteral("CREATE TABLE kesinti (x)"));
    // RAISE(ROLLBACK) ends the whole transaction, whereas RAISE(ABORT) would undo just the one
    // statement. The unit thus loses its transaction without having asked for it.
    conn.execute(QStringLiteral(
        "CREATE TRIGGER kes BEFORE INSERT ON kesinti BEGIN SELECT RAISE(ROLLBACK, 'disk dolu'); END"));
    // True only if the step throws and the message is the trigger's own. A step that succeeds, or
    // fails for another reason such as a missing transaction, gives false.
    const auto fails_with_abort = [](const std::function<void()>& step) {
        try {
            step();
        } catch (const sql::Error& e) {
            return e.message() == u"disk dolu";
        }
        return false;
    };
    {
        sql::DurableUnit unit(conn);
        conn.execute(QStringLiteral("INSERT INTO t (ad) VALUES ('iade')"));
        conn.commit();
        {
            // When this guard goes, the engine has already rolled back, so its cleanup must cope
            // with a transaction that no longer exists.
            sql::WriteGuard guard(conn);
            QVERIFY(
                fails_with_abort([&] { conn.execute(QStringLiteral("INSERT INTO kesinti VALUES (1)")); }));
        }
        // Whatever the later operations try fails the same way and writes nothing of its own.
        QVERIFY(
            fails_with_abort([&] { conn.execute(QStringLiteral("INSERT INTO t (ad) VALUES ('ceza')")); }));
        QVERIFY(fails_with_abort([&] { conn.commit(); }));
        // Rolling back does not throw, unlike the commit before it, so the error handling of an
        // operation can run through. It does not revive the unit either: finish() still fails with
        // the first error.
        conn.rollback();
        QVERIFY(fails_with_abort([&] { unit.finish(); }));
    }
    QVERIFY(!conn.in_transaction());
    // 'iade' was committed inside the unit but never stored, and 'ceza' did not slip in as a
    // separate write after the engine's rollback.
    QCOMPARE(conn.execute(QStringLiteral("SELECT count(*) FROM t")).fetchone()->at(0).toInt(), 0);
    conn.execute(QStringLiteral("INSERT INTO t (ad) VALUES ('sonra')"));
    conn.commit();
    QCOMPARE(conn.execute(QStringLiteral("SELECT count(*) FROM t")).fetchone()->at(0).toInt(), 1);
}

namespace {

// The texts of the statements the engine holds prepared for the connection.
QStringList prepared_texts(const sql::Connection& conn) {
    QStringList texts;
    // SQLite lists the statements not yet finalized, idle ones included, so those resting in the
    // cache show up here as well. A null second argument asks for the first of them.
    for (sqlite3_stmt* s = sqlite3_next_stmt(conn.handle(), nullptr); s;
         s = sqlite3_next_stmt(conn.handle(), s))
        texts << QString::fromUtf8(sqlite3_sql(s));
    return texts;
}

// Takes only the rows not yet fetched, which the tests with half-read cursors rely on.
QStringList names_of(sql::Cursor& c) {
    QStringList names;
    for (const sql::Row& r : c.fetchall())
        names << r[u"ad"].toString();
    return names;
}

} // namespace

void TestSql::read_snapshot_leaves_writes_their_rules() {
    const QString path = dir.filePath(QStringLiteral("tread_snapshot_leaves_writes_their_rules.db"));
    {
        sql::ReadSnapshot reads(conn);
        // The first read starts the snapshot's transaction in the engine. The check after it shows
        // that in_transaction() does not report it, as it stands for pending writes.
        conn.execute(QStringLiteral("SELECT count(*) FROM t")).fetchall();
        QVERIFY(!conn.in_transaction());
        {
            // A failed write undoes what it began, as it would outside the snapshot.
            sql::WriteGuard guard(conn);
            conn.execute(QStringLiteral("INSERT INTO t (ad) VALUES ('yarım')"));
            QVERIFY_THROWS_EXCEPTION(sql::Error,
                                     conn.execute(QStringLiteral("INSERT INTO t (ad) VALUES ('yarım')")));
        }
        QVERIFY(!conn.in_transaction());
        conn.execute(QStringLiteral("INSERT INTO t (ad) VALUES ('kayıt')"));
        conn.commit();
        // On the disk at its commit, not at the snapshot's end.
        QCOMPARE(rows_seen_by_another_connection(path), 1);
        // Written but not committed, so that the snapshot ends with work of someone else still
        // open.
        conn.execute(QStringLiteral("INSERT INTO t (ad) VALUES ('bekleyen')"));
    }
    // Work no one committed is left pending for its owner, not committed by the snapshot.
    QVERIFY(conn.in_transaction());
    conn.rollback();
    // Still 1, the row 'kayıt': 'bekleyen' was pending in the connection and went with the
    // rollback.
    QCOMPARE(rows_seen_by_another_connection(path), 1);
}

void TestSql::read_snapshot_ends_its_read_transaction() {
    {
        sql::ReadSnapshot reads(conn);
        // A snapshot without a read would hold no lock, and the test would prove nothing.
        QCOMPARE(conn.execute(QStringLiteral("SELECT count(*) FROM t")).fetchone()->at(0).toInt(), 0);
    }
    QVERIFY(!conn.in_transaction());
    // A read transaction still open would keep the file locked against this writer's commit.
    sql::Connection other =
        sql::Connection::open(dir.filePath(QStringLiteral("t%1.db").arg(QTest::currentTestFunction())));
    other.execute(QStringLiteral("INSERT INTO t (ad) VALUES ('c')"));
    other.commit();
    // The connection sees the other writer's row, so it no longer reads from the state the
    // snapshot had fixed.
    QCOMPARE(conn.execute(QStringLiteral("SELECT count(*) FROM t")).fetchone()->at(0).toInt(), 1);
}

void TestSql::statement_run_again_is_not_prepared_again() {
    // The values are bound, not written into the text, so different rows share one text and with
    // it one prepared statement.
    const QString insert = QStringLiteral("INSERT INTO t (ad) VALUES (?)");
    const QString select = QStringLiteral("SELECT ad FROM t WHERE id = ?");
    for (const char* ad : {"bir", "iki"})
        conn.execute(insert, {QString::fromUtf8(ad)});
    // A refused write gives its statement back as well; the next values go in cleanly.
    QVERIFY_THROWS_EXCEPTION(sql::Error, conn.execute(insert, {QStringLiteral("bir")}));
    conn.execute(insert, {QStringLiteral("üç")});
    conn.commit();
    QCOMPARE(conn.execute(select, {1}).fetchone()->at(0).toString(), QStringLiteral("bir"));
    // The refused insert used up no id: 'bir' has 1, 'iki' 2 and 'üç' 3.
    QCOMPARE(conn.execute(select, {3}).fetchone()->at(0).toString(), QStringLiteral("üç"));
    QVERIFY(!conn.execute(select, {9}).fetchone());

    const QStringList prepared = prepared_texts(conn);
    // Four runs of the insert, one of them refused, and three of the select have left one prepared
    // statement each. A count of 0 would mean they were not kept, and more than 1 that they were
    // prepared again.
    QCOMPARE(prepared.count(insert), 1);
    QCOMPARE(prepared.count(select), 1);
}

void TestSql::cache_keeps_the_statements_used_last() {
    const auto text = [](int n) {
        return QStringLiteral("SELECT %1").arg(n);
    };
    // Ten more texts than the cache can hold, each different, so the oldest have to give way.
    const int run = int(sql::detail::StatementCache::capacity) + 10;
    for (int n = 1; n <= run; ++n)
        QCOMPARE(conn.execute(text(n)).fetchone()->at(0).toInt(), n);
    const QStringList prepared = prepared_texts(conn);
    QVERIFY(prepared.size() <= sql::detail::StatementCache::capacity);
    QVERIFY(prepared.contains(text(run)));
    // The first text was used longest ago and must be gone, while the last one run is still held.
    QVERIFY(!prepared.contains(text(1)));
}

void TestSql::two_cursors_of_one_text_read_their_own_rows() {
    conn.execute(QStringLiteral("INSERT INTO t (ad, n) VALUES ('a', 1), ('b', 1), ('c', 2), ('d', 2)"));
    const QString by_group = QStringLiteral("SELECT ad FROM t WHERE n = ? ORDER BY ad");
    sql::Cursor first = conn.execute(by_group, {1});
    // One of its two rows is read, so the first cursor still needs its statement when the same
    // text is run again.
    QCOMPARE(first.fetchone()->at(0).toString(), QStringLiteral("a"));
    // The busy statement cannot be shared: binding 2 to it would restart it, and the first cursor
    // would go on with 'c' or 'd' instead of 'b'.
    sql::Cursor second = conn.execute(by_group, {2});
    QCOMPARE(names_of(second), (QStringList{QStringLiteral("c"), QStringLiteral("d")}));
    QCOMPARE(names_of(first), QStringList{QStringLiteral("b")});
    // The third run takes back whichever statement was kept, with fresh values.
    sql::Cursor third = conn.execute(by_group, {2});
    QCOMPARE(names_of(third), (QStringList{QStringLiteral("c"), QStringLiteral("d")}));
}

void TestSql::statement_put_aside_half_read_holds_no_lock() {
    conn.execute(QStringLiteral("INSERT INTO t (ad) VALUES ('a'), ('b')"));
    conn.commit();
    {
        sql::Cursor half_read = conn.execute(QStringLiteral("SELECT ad FROM t ORDER BY ad"));
        // Only the first of two rows is read, so the statement has not reached its end when the
        // cursor goes out of scope. Putting it aside has to reset it, not just keep it.
        QVERIFY(half_read.fetchone());
    }
    // A statement still reading would keep the file locked against this writer's commit.
    sql::Connection other =
        sql::Connection::open(dir.filePath(QStringLiteral("t%1.db").arg(QTest::currentTestFunction())));
    other.execute(QStringLiteral("INSERT INTO t (ad) VALUES ('c')"));
    other.commit();
    // The two rows of this connection and the one the other could commit.
    QCOMPARE(conn.execute(QStringLiteral("SELECT count(*) FROM t")).fetchone()->at(0).toInt(), 3);
}

void TestSql::cached_statement_sees_columns_another_connection_added() {
    conn.execute(QStringLiteral("INSERT INTO t (ad) VALUES ('a')"));
    conn.commit();
    const QString all = QStringLiteral("SELECT * FROM t");
    // This first run puts the statement into the cache with three columns.
    QCOMPARE(conn.execute(all).fetchone()->names(),
             (QStringList{QStringLiteral("id"), QStringLiteral("ad"), QStringLiteral("n")}));
    {
        sql::Connection other =
            sql::Connection::open(dir.filePath(QStringLiteral("t%1.db").arg(QTest::currentTestFunction())));
        other.execute(QStringLiteral("ALTER TABLE t ADD COLUMN sinif TEXT DEFAULT '7-A'"));
    }
    // SQLite notices a schema changed elsewhere when the statement is run, and then prepares it
    // anew. Column names taken before that, or remembered from the first run, would miss the
    // fourth column.
    sql::Cursor again = conn.execute(all);
    QCOMPARE(again.description(), (QStringList{QStringLiteral("id"), QStringLiteral("ad"),
                                               QStringLiteral("n"), QStringLiteral("sinif")}));
    // The row is older than the column, so its value comes from the column's default.
    QCOMPARE((*again.fetchone())[u"sinif"].toString(), QStringLiteral("7-A"));
}

void TestSql::closing_ends_statements_still_held() {
    const QString path = dir.filePath(QStringLiteral("tclosing_ends_statements_still_held.db"));
    conn.execute(QStringLiteral("PRAGMA journal_mode = WAL")).fetchall();
    conn.execute(QStringLiteral("INSERT INTO t (ad) VALUES ('a'), ('b')"));
    conn.commit();
    // The cursor is kept alive across the close. SQLite does not fully close a connection that
    // still has unfinalized statements, so close() has to end this one first.
    sql::Cursor half_read = conn.execute(QStringLiteral("SELECT ad FROM t"));
    QVERIFY(QFile::exists(path + QStringLiteral("-wal")));

    conn.close();
    // The engine closed for good: the log went into the file and was removed.
    QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));
    // The cursor outlives its statement and must report that with an error instead of reading from
    // it.
    QVERIFY_THROWS_EXCEPTION(sql::Error, half_read.fetchall());
    sql::Connection reopened = sql::Connection::open(path);
    // Both rows are in the main file, so removing the log lost nothing.
    QCOMPARE(reopened.execute(QStringLiteral("SELECT count(*) FROM t")).fetchone()->at(0).toInt(), 2);
}

// A read that would never end stops once asked to, and the connection reads on; without the
// question statements run to their end again.
void TestSql::statements_stop_when_asked() {
    // The recursion has no end condition and max() needs all rows before it can give one, so the
    // statement would never return by itself.
    const QString endless = QStringLiteral(
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT max(x) FROM c");
    int asked = 0;
    // The question is put again and again while a statement runs. It answers no 49 times and yes
    // the 50th, which shows that a running read is stopped, not just one about to start.
    conn.stop_statements_when([&asked] { return ++asked == 50; });
    try {
        conn.execute(endless);
        QFAIL("the endless read ended");
    } catch (const sql::Error& e) {
        QCOMPARE(e.kind(), sql::ErrorKind::Operational);
        // The low byte of an extended SQLite code is the primary code, so this holds whichever
        // variant of the interrupt is reported.
        QCOMPARE(e.extended_code() & 0xff, SQLITE_INTERRUPT);
    }
    // Nothing is asked after the yes; one such answer is enough to end the statement.
    QCOMPARE(asked, 50);

    // An empty function removes the question. The old one refers to the local asked, so it must
    // not stay behind when this function returns.
    conn.stop_statements_when({});
    const QString long_but_finite =
        QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 200000) "
                       "SELECT max(x) FROM c");
    // The step adds 1 while x is below 200000, so the last value made is 200000 itself. Getting it
    // shows that the interrupted connection runs a long statement to its end.
    QCOMPARE(conn.execute(long_but_finite).fetchone()->at(0).toInt(), 200000);
    QCOMPARE(asked, 50);
}

QTEST_GUILESS_MAIN(TestSql)
#include "tst_sql.moc"
