// The inventory ids counted on from one allocator answer: the stored prefix kept whole, the
// number after it counted up as decimal text, at least four digits.
#include "core/app_error.h"
#include "services/inventory_numbers.h"
#include "support/circulation_rows.h"
#include "support/raw_sql.h"
#include "support/temp_database.h"

#include <QTest>

#include <sqlite3.h>

// Each start is followed for two or three ids, since a single one would not show a wrong carry, a
// lost zero or a prefix that changes on the way.
class TestInventoryNumbers : public QObject {
    Q_OBJECT
private slots:
    void counts_on_from_the_proposal_data();
    void counts_on_from_the_proposal();
    void numbering_continues_from_the_catalogue_data();
    void numbering_continues_from_the_catalogue();
    void a_failed_read_gives_no_numbers();
};

void TestInventoryNumbers::counts_on_from_the_proposal_data() {
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("proposal");
    QTest::addColumn<QStringList>("ids"); // empty: no numbering
    QTest::newRow("plain") << "SLV"
                           << "SLV0042" << QStringList{"SLV0042", "SLV0043", "SLV0044"};
    QTest::newRow("Turkish letters") << "KÜT"
                                     << "KÜT0005" << QStringList{"KÜT0005", "KÜT0006", "KÜT0007"};
    QTest::newRow("hyphen") << "SLV-"
                            << "SLV-0007" << QStringList{"SLV-0007", "SLV-0008", "SLV-0009"};
    // Four digits are the least width, not a fixed one: the carry out of 9999 makes the number a
    // digit longer and leaves the hyphen alone.
    QTest::newRow("hyphen, past four digits")
        << "SLV-"
        << "SLV-9999" << QStringList{"SLV-9999", "SLV-10000", "SLV-10001"};
    // The prefix's own digit is not part of the number.
    QTest::newRow("digit in prefix") << "K2"
                                     << "K20010" << QStringList{"K20010", "K20011", "K20012"};
    QTest::newRow("five digits") << "SLV"
                                 << "SLV10000" << QStringList{"SLV10000", "SLV10001", "SLV10002"};
    // The largest 64-bit integer, which a fixed-width counter could not count on from.
    QTest::newRow("nineteen digits") << "SLV"
                                     << "SLV9223372036854775807"
                                     << QStringList{"SLV9223372036854775807", "SLV9223372036854775808",
                                                    "SLV9223372036854775809"};
    // Twenty nines are too large even for an unsigned 64-bit integer. The carry runs through every
    // digit and leaves a 1 followed by twenty zeros.
    QTest::newRow("longer than any integer")
        << "S"
        << "S99999999999999999999"
        << QStringList{"S99999999999999999999", "S100000000000000000000", "S100000000000000000001"};
    QTest::newRow("no prefix") << ""
                               << "0100" << QStringList{"0100", "0101", "0102"};
    // The leading zeros must survive the counting: 0043 is followed by 0044, not by 44.
    QTest::newRow("no prefix, below a hundred") << ""
                                                << "0043" << QStringList{"0043", "0044", "0045"};
    // The prefix matches, but what follows it is not a number, so there is nothing to count on
    // from.
    QTest::newRow("allocator failed") << "SLV"
                                      << "SLVERR" << QStringList{};
    QTest::newRow("allocator failed, no prefix") << ""
                                                 << "ERR" << QStringList{};
    // Digits must reach the end of the text. Counting on from the 12 alone would drop the A and
    // produce ids of another shape.
    QTest::newRow("letters after the number") << "SLV"
                                              << "SLV12A" << QStringList{};
    QTest::newRow("another prefix") << "SLV"
                                    << "ABC0001" << QStringList{};
    // An empty rest is refused and not taken as zero, which would start the numbering over.
    QTest::newRow("prefix alone") << "SLV"
                                  << "SLV" << QStringList{};
}

void TestInventoryNumbers::counts_on_from_the_proposal() {
    QFETCH(QString, prefix);
    QFETCH(QString, proposal);
    QFETCH(QStringList, ids);
    std::optional<InventoryNumbers> numbers = InventoryNumbers::from_proposal(prefix, proposal);
    QStringList counted;
    // Without a numbering the loop never runs and the list stays empty, which is what the refused
    // rows expect. Otherwise each id is read before the step to the next.
    for (int i = 0; numbers && i < 3; ++i, numbers->advance())
        counted << numbers->current();
    QCOMPARE(counted, ids);
}

void TestInventoryNumbers::numbering_continues_from_the_catalogue_data() {
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("proposed");
    // The highest stored number decides, whatever the order of the rows: 41 and 7 give 42, and the
    // gap after 7 is not filled.
    QTest::newRow("next free") << "SLV" << QStringList{"SLV0041", "SLV0007"}
                               << QStringList{"SLV0042", "SLV0043"};
    QTest::newRow("none yet") << "SLV" << QStringList{} << QStringList{"SLV0001", "SLV0002"};
    QTest::newRow("past four digits")
        << "SLV" << QStringList{"SLV9999"} << QStringList{"SLV10000", "SLV10001"};
    // The stored prefix is kept whole: not "K0005" nor "SLV0007".
    QTest::newRow("Turkish prefix") << "KÜT" << QStringList{"KÜT0004"} << QStringList{"KÜT0005", "KÜT0006"};
    QTest::newRow("hyphenated prefix")
        << "SLV-" << QStringList{"SLV-0006"} << QStringList{"SLV-0007", "SLV-0008"};
}

void TestInventoryNumbers::numbering_continues_from_the_catalogue() {
    QFETCH(QString, prefix);
    QFETCH(QStringList, stored);
    QFETCH(QStringList, proposed);
    test::TempDatabase temp;
    auto db = temp.open();
    for (const QString& id : stored)
        test::insert(*db, test::CopyRow{.kitap_id = id, .isbn = QStringLiteral("1"), .kitap_adi = id});
    InventoryNumbers numbering = InventoryNumbers::first_free(*db, prefix);
    // The elements of a braced list are evaluated from left to right, so the first take() is sure
    // to give the lower id. As function arguments the two calls would have no fixed order.
    QCOMPARE((QStringList{numbering.take(), numbering.take()}), proposed);
}

// A failed read must never start the numbering over from 1: those ids are in use.
void TestInventoryNumbers::a_failed_read_gives_no_numbers() {
    test::TempDatabase temp;
    auto db = temp.open();
    // LIKE is worked out row by row, so there must be a stored id for the failing function below
    // to be called at all.
    test::insert(*db, test::CopyRow{.kitap_id = QStringLiteral("SLV0041"),
                                    .isbn = QStringLiteral("1"),
                                    .kitap_adi = QStringLiteral("Önceki")});
    // SQLite carries out the LIKE operator by calling the SQL function like(), so replacing that
    // function makes a query with LIKE end in this error. The -1 means that the message runs to
    // its terminating zero.
    const auto failing = [](sqlite3_context* context, int, sqlite3_value**) {
        sqlite3_result_error(context, "okuma bozuk", -1);
    };
    // This replaces only the form with two arguments, and only on this connection. A LIKE with an
    // ESCAPE clause calls the form with three and would not fail here.
    QCOMPARE(sqlite3_create_function(test::raw_conn(*db).handle(), "like", 2, SQLITE_UTF8, nullptr, failing,
                                     nullptr, nullptr),
             SQLITE_OK);
    try {
        InventoryNumbers::first_free(*db, QStringLiteral("SLV"));
        QFAIL("numbers were given without the ids in use");
    } catch (const sql::Error& e) {
        // The reason given by the engine must still be readable in the error, so that it can be
        // told from an empty catalogue.
        QVERIFY(core::error_text(e).contains(QStringLiteral("okuma bozuk")));
    }
}

QTEST_GUILESS_MAIN(TestInventoryNumbers)
#include "tst_inventory_numbers.moc"
