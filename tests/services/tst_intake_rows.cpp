#include "services/intake_numbering.h"
#include "services/intake_review_rows.h"
#include "support/circulation_rows.h"
#include "support/raw_sql.h"
#include "support/temp_database.h"

#include <QTest>

using namespace intake;

namespace {

BookFields madonna() {
    return BookFields{.kitap_adi = QStringLiteral("Kürk Mantolu Madonna"),
                      .yazar = QStringLiteral("Sabahattin Ali"),
                      .yayinevi = QStringLiteral("YKY"),
                      .baski_yili = QStringLiteral("2019"),
                      .kategori = QStringLiteral("Roman"),
                      .sayfa_sayisi = QStringLiteral("160"),
                      .dil = QStringLiteral("Türkçe"),
                      .kapak_url = QStringLiteral("http://kapak/1.jpg")};
}

QStringList ids_of(const QList<BulkReviewRow>& rows) {
    QStringList ids;
    for (const BulkReviewRow& row : rows)
        ids << row.kitap_id.value_or(QStringLiteral("-"));
    return ids;
}

} // namespace

// The proposed inventory ids, the serial intake's rows and the adding of approved copies.
class TestIntakeRows : public QObject {
    Q_OBJECT

private slots:
    void the_number_follows_the_whole_prefix_data();
    void the_number_follows_the_whole_prefix();
    void numbering_continues_from_the_catalogue_data();
    void numbering_continues_from_the_catalogue();
    void serial_rows_number_every_copy();
    void approved_copies_are_added_and_refused_ones_passed_over();
    void percentages_truncate_in_double_precision_data();
    void percentages_truncate_in_double_precision();
};

void TestIntakeRows::the_number_follows_the_whole_prefix_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<qint64>("number"); // -1: no number
    QTest::newRow("ascii prefix") << "SLV0042"
                                  << "SLV" << qint64(42);
    QTest::newRow("Turkish letters") << "KÜT0005"
                                     << "KÜT" << qint64(5);
    QTest::newRow("hyphen") << "SLV-0007"
                            << "SLV-" << qint64(7);
    QTest::newRow("digit in prefix") << "K20010"
                                     << "K2" << qint64(10);
    QTest::newRow("empty prefix") << "0043"
                                  << "" << qint64(43);
    QTest::newRow("five digits") << "SLV10000"
                                 << "SLV" << qint64(10000);
    QTest::newRow("allocator failure") << "SLVERR"
                                       << "SLV" << qint64(-1);
    QTest::newRow("letters after the number") << "SLV12A"
                                              << "SLV" << qint64(-1);
    QTest::newRow("another prefix") << "ABC0001"
                                    << "SLV" << qint64(-1);
    QTest::newRow("nothing after the prefix") << "SLV"
                                              << "SLV" << qint64(-1);
    QTest::newRow("too large") << "SLV99999999999999999999"
                               << "SLV" << qint64(-1);
}

void TestIntakeRows::the_number_follows_the_whole_prefix() {
    QFETCH(QString, answer);
    QFETCH(QString, prefix);
    QFETCH(qint64, number);
    QCOMPARE(number_after_prefix(answer, prefix).value_or(-1), number);
}

void TestIntakeRows::numbering_continues_from_the_catalogue_data() {
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("proposed");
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

void TestIntakeRows::numbering_continues_from_the_catalogue() {
    QFETCH(QString, prefix);
    QFETCH(QStringList, stored);
    QFETCH(QStringList, proposed);
    test::TempDatabase temp;
    auto db = temp.open();
    for (const QString& id : stored)
        test::insert(*db, test::CopyRow{.kitap_id = id, .isbn = QStringLiteral("1"), .kitap_adi = id});
    InventoryNumbering numbering = InventoryNumbering::first_free(*db, prefix);
    QCOMPARE((QStringList{numbering.take(), numbering.take()}), proposed);
}

void TestIntakeRows::serial_rows_number_every_copy() {
    InventoryNumbering numbering(QStringLiteral("SLV"), 42);
    const QList<SerialLookupRow> results{{QStringLiteral("9789753638029"), 2, madonna()},
                                         {QStringLiteral("9780000000002"), 1, std::nullopt}};
    const QList<BulkReviewRow> rows = serial_review_rows(results, numbering);
    QCOMPARE(ids_of(rows), (QStringList{"SLV0042", "SLV0043", "SLV0044"}));
    QCOMPARE(numbering.next_number(), 45);
    QCOMPARE(rows.at(1).book->kitap_adi, madonna().kitap_adi);
    QCOMPARE(rows.at(1).isbn, QStringLiteral("9789753638029"));

    // A code no source knew is still a copy to add, under a placeholder title.
    const BulkReviewRow& unknown = rows.at(2);
    QCOMPARE(unknown.foto_adi, QStringLiteral("Seri Giriş"));
    QCOMPARE(unknown.isbn, QStringLiteral("9780000000002"));
    QCOMPARE(unknown.book->kitap_adi, QStringLiteral("Bilinmeyen Kitap"));
    QCOMPARE((QStringList{unknown.book->yazar, unknown.book->yayinevi, unknown.book->kategori,
                          unknown.book->dil, unknown.book->kapak_url, *unknown.raf_no, *unknown.cevirmen}),
             QStringList(7, QString()));
    QCOMPARE(unknown.durum, DURUM_BASARILI);
    QCOMPARE(unknown.durum_mesaji, QStringLiteral("Onay Bekleniyor"));
}

void TestIntakeRows::approved_copies_are_added_and_refused_ones_passed_over() {
    test::TempDatabase temp;
    auto db = temp.open();
    test::insert(*db, test::CopyRow{.kitap_id = QStringLiteral("SLV0043"),
                                    .isbn = QStringLiteral("1"),
                                    .kitap_adi = QStringLiteral("Önceden")});
    BulkReviewRow first = found_photo_row(QStringLiteral("a.jpg"), QStringLiteral("9789753638029"),
                                          QStringLiteral("SLV0042"), madonna());
    first.raf_no = QStringLiteral("a-12");
    BulkReviewRow taken = first;
    taken.kitap_id = QStringLiteral("SLV0043");

    QCOMPARE(add_reviewed_copies(*db, {first, taken}), 1);
    const sql::Rows stored =
        test::raw_conn(*db)
            .execute(QStringLiteral("SELECT kitap_id, isbn, kitap_adi, yazar, yayinevi, "
                                    "baski_yili, kategori, cevirmen, sayfa_sayisi, dil, "
                                    "raf_no, kapak_url, durum FROM Kitaplar ORDER BY kitap_id"))
            .fetchall();
    QCOMPARE(stored.size(), 2);
    QStringList values;
    for (const QVariant& value : stored.at(0).values())
        values << value.toString();
    QCOMPARE(values,
             (QStringList{"SLV0042", "9789753638029", "Kürk Mantolu Madonna", "Sabahattin Ali", "YKY", "2019",
                          "Roman", "", "160", "Türkçe", "a-12", "http://kapak/1.jpg", "Rafta"}));
    QCOMPARE(stored.at(1)[QStringLiteral("kitap_adi")].toString(), QStringLiteral("Önceden"));
}

void TestIntakeRows::percentages_truncate_in_double_precision_data() {
    QTest::addColumn<int>("done");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("span");
    QTest::addColumn<int>("percent");
    QTest::newRow("29th of 50 photos") << 29 << 50 << 50 << 28;
    QTest::newRow("29th of 100 codes") << 29 << 100 << 100 << 28;
    QTest::newRow("1st of 3") << 1 << 3 << 50 << 16;
    QTest::newRow("2nd of 3") << 2 << 3 << 50 << 33;
    QTest::newRow("4th of 7") << 4 << 7 << 50 << 28;
    QTest::newRow("last") << 7 << 7 << 50 << 50;
}

void TestIntakeRows::percentages_truncate_in_double_precision() {
    QFETCH(int, done);
    QFETCH(int, total);
    QFETCH(int, span);
    QFETCH(int, percent);
    QCOMPARE(stage_percent(done, total, span), percent);
}

QTEST_GUILESS_MAIN(TestIntakeRows)
#include "tst_intake_rows.moc"
