/*
 * Checks how the next kitap_id is proposed for a prefix: the highest number found after the
 * prefix, plus one, padded to at least four digits. The rows of next_id_data feed next_id, which
 * commits them to Kitaplar and expects one answer from both get_next_available_kitap_id and
 * read_next_free_kitap_id. The other two tests show where these calls part on failure, and that
 * asking does not use up a number. Every test case opens its own TempDatabase, so no ids carry
 * over.
 */
#include "support/raw_sql.h"
#include "support/temp_database.h"

#include <QTest>

namespace {

QString text(const char* s) {
    return QString::fromUtf8(s);
}

} // namespace

class TestDbInventory : public QObject {
    Q_OBJECT

private slots:
    void next_id_data();
    void next_id();
    void unreadable_database_answers_err();
    void proposal_reserves_nothing();
};

void TestDbInventory::next_id_data() {
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty table") << QStringList() << text("SLV") << text("SLV0001");
    QTest::newRow("gaps ignored") << QStringList{text("SLV0001"), text("SLV0003"), text("SLV0007")}
                                  << text("SLV") << text("SLV0008");
    QTest::newRow("grows past four digits")
        << QStringList{text("SLV9999"), text("SLV0010")} << text("SLV") << text("SLV10000");
    QTest::newRow("eight digits") << QStringList{text("SLV12345678"), text("SLV0002")} << text("SLV")
                                  << text("SLV12345679");
    QTest::newRow("lower-case prefix counts")
        << QStringList{text("slv0005"), text("SLV0002")} << text("SLV") << text("SLV0006");
    QTest::newRow("non-numeric suffixes ignored")
        << QStringList{text("SLV-12"), text("SLVA"), text("SLV"), text("SLV 9"), text("SLV12A")}
        << text("SLV") << text("SLV0001");
    QTest::newRow("other prefixes ignored")
        << QStringList{text("ABC0099"), text("SLV0004")} << text("SLV") << text("SLV0005");
    QTest::newRow("zero counts as zero") << QStringList{text("SLV0000")} << text("SLV") << text("SLV0001");
    // The largest unsigned 64-bit number is 18446744073709551615, so this suffix fits no built-in
    // integer; the carry has to run through all twenty nines and add a digit.
    QTest::newRow("twenty digits, exact") << QStringList{text("SLV99999999999999999999"), text("SLV0005")}
                                          << text("SLV") << text("SLV100000000000000000000");
    QTest::newRow("twenty digits, last digit carried")
        << QStringList{text("SLV18446744073709551615"), text("SLV18446744073709551609")} << text("SLV")
        << text("SLV18446744073709551616");
    // The 21-digit suffix is worth 42 and beats 41 by value. The answer 43 is padded to four
    // digits again, not to the stored width.
    QTest::newRow("leading zeros compared by value")
        << QStringList{text("SLV000000000000000000042"), text("SLV41")} << text("SLV") << text("SLV0043");
    QTest::newRow("empty prefix takes every numeric id")
        << QStringList{text("17"), text("SLV0099"), text("0003")} << QString() << text("0018");
    // The prefix acts as a LIKE pattern, so S_V finds both SLV0009 and SXV0011. The answer is 11 +
    // 1 behind the prefix as the caller typed it.
    QTest::newRow("underscore is a wildcard")
        << QStringList{text("SLV0009"), text("SXV0011")} << text("S_V") << text("S_V0012");
    QTest::newRow("cases of the prefix mixed within one length")
        << QStringList{text("slv1005"), text("SLV2000"), text("Slv1999")} << text("SLV") << text("SLV2001");
    QTest::newRow("longer id in other-script digits holds the smaller number")
        << QStringList{text("SLV٠٠١٢"), text("SLV99")} << text("SLV") << text("SLV0100");
    QTest::newRow("padded wider than the numbers")
        << QStringList{text("SLV00000007"), text("SLV00000012"), text("SLV00000009")} << text("SLV")
        << text("SLV0013");
    // 0٩٩٩ has four characters but seven bytes in UTF-8, as many as 0000012. Its value 999 is the
    // larger, so the answer is 1000.
    QTest::newRow("padded, other-script digits of the same length")
        << QStringList{text("SLV0000012"), text("SLV0٩٩٩")} << text("SLV") << text("SLV1000");
    QTest::newRow("wildcard prefix: suffixes of one length in any order")
        << QStringList{text("SXV11"), text("SAV12")} << text("S_V") << text("S_V0013");
    // SQLite's LIKE folds case for ASCII letters only: ş does not match Ş, so 0009 is passed over
    // and 2 + 1 is proposed.
    QTest::newRow("Turkish letter matches its own case only")
        << QStringList{text("şLV0009"), text("ŞLV0002")} << text("ŞLV") << text("ŞLV0003");
    // The book sign is one character but two UTF-16 units. Cutting a single unit for the
    // one-character prefix would leave half of it before 0042, and the suffix would not be a
    // number.
    QTest::newRow("suffix cut by characters, not UTF-16 units")
        << QStringList{text("📚0042")} << text("_") << text("_0043");
    QTest::newRow("decimal digits of another script")
        << QStringList{text("SLV٠٠١٢")} << text("SLV") << text("SLV0013");
    QTest::newRow("superscript digit is no number")
        << QStringList{text("SLV²"), text("SLV0003")} << text("SLV") << text("SLV0004");
}

void TestDbInventory::next_id() {
    QFETCH(QStringList, ids);
    QFETCH(QString, prefix);
    QFETCH(QString, expected);
    test::TempDatabase temp;
    auto db = temp.open();
    for (const QString& id : ids)
        test::raw_conn(*db).execute(text("INSERT INTO Kitaplar (kitap_id, kitap_adi) VALUES (?, 'Kitap')"),
                                    {id});
    test::raw_conn(*db).commit();
    QCOMPARE(db->get_next_available_kitap_id(prefix), expected);
    QCOMPARE(db->read_next_free_kitap_id(prefix), expected);
}

void TestDbInventory::unreadable_database_answers_err() {
    test::TempDatabase temp;
    auto db = temp.open();
    // With the connection closed, the read fails. The first call turns that into the prefix
    // followed by ERR, the other lets sql::Error through.
    test::raw_conn(*db).close();
    QCOMPARE(db->get_next_available_kitap_id(text("SLV")), text("SLVERR"));
    QCOMPARE(db->get_next_available_kitap_id(text("")), text("ERR"));
    QVERIFY_THROWS_EXCEPTION(sql::Error, db->read_next_free_kitap_id(text("SLV")));
}

void TestDbInventory::proposal_reserves_nothing() {
    test::TempDatabase temp;
    auto db = temp.open();
    test::raw_conn(*db).execute(
        text("INSERT INTO Kitaplar (kitap_id, kitap_adi) VALUES ('SLV0041', 'a'), ('SLV0042', 'b')"));
    test::raw_conn(*db).commit();
    QCOMPARE(db->get_next_available_kitap_id(text("SLV")), text("SLV0043"));
    QCOMPARE(db->get_next_available_kitap_id(text("SLV")), text("SLV0043"));
    // Deleting the highest id brings the maximum down to 41, so 42 is proposed again.
    QCOMPARE(db->delete_book(text("SLV0042")), text("BASARILI: Kitap silindi."));
    QCOMPARE(db->get_next_available_kitap_id(text("SLV")), text("SLV0042"));
    QVERIFY(!test::raw_conn(*db).in_transaction());
}

QTEST_GUILESS_MAIN(TestDbInventory)
#include "tst_db_inventory.moc"
