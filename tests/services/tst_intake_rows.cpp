/*
 * Follows books from lookup result to catalogue row. Lookup results become review rows with
 * consecutive ids, approved rows are stored, and the copies the database turns down are gathered
 * with their reasons for the closing text. The tests share one sample book and use a temporary
 * database only where copies are stored. The percentages are checked on their own with plain
 * numbers.
 */
#include "services/intake_review_rows.h"
#include "support/circulation_rows.h"
#include "support/raw_sql.h"
#include "support/temp_database.h"

#include <QTest>

using namespace intake;

namespace {

// The fields all have different values, so the comparison of the stored row would show two that
// were swapped as well as one that was lost.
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

// A row without an id appears as "-", so it shows up in the comparison at its own place.
QStringList ids_of(const QList<BulkReviewRow>& rows) {
    QStringList ids;
    for (const BulkReviewRow& row : rows)
        ids << row.kitap_id.value_or(QStringLiteral("-"));
    return ids;
}

} // namespace

// The serial intake's rows and the adding of approved copies.
class TestIntakeRows : public QObject {
    Q_OBJECT

private slots:
    void serial_rows_number_every_copy();
    void approved_copies_are_added_and_refused_ones_named();
    void closing_text_names_every_refused_copy();
    void percentages_truncate_in_double_precision_data();
    void percentages_truncate_in_double_precision();
};

void TestIntakeRows::serial_rows_number_every_copy() {
    InventoryNumbers numbering = InventoryNumbers::starting_at(QStringLiteral("SLV"), 42);
    // Two copies of the first code and one of the second make three rows, so the ids run from 42
    // to 44 and both copies of the first carry the same book.
    const QList<SerialLookupRow> results{{QStringLiteral("9789753638029"), 2, madonna()},
                                         {QStringLiteral("9780000000002"), 1, std::nullopt}};
    const QList<BulkReviewRow> rows = serial_review_rows(results, numbering);
    QCOMPARE(ids_of(rows), (QStringList{"SLV0042", "SLV0043", "SLV0044"}));
    // The numbering is advanced in place and left on the first unused id, 42 + 3 = 45, from which
    // a further batch can go on.
    QCOMPARE(numbering.current(), QStringLiteral("SLV0045"));
    QCOMPARE(rows.at(1).book->kitap_adi, madonna().kitap_adi);
    QCOMPARE(rows.at(1).isbn, QStringLiteral("9789753638029"));

    // A code no source knew is still a copy to add, under a placeholder title.
    const BulkReviewRow& unknown = rows.at(2);
    QCOMPARE(unknown.foto_adi, QStringLiteral("Seri Giriş"));
    QCOMPARE(unknown.isbn, QStringLiteral("9780000000002"));
    QCOMPARE(unknown.book->kitap_adi, QStringLiteral("Bilinmeyen Kitap"));
    // raf_no and cevirmen are dereferenced, so they must hold an empty text and not be unset. Null
    // and empty QStrings compare equal, so either form passes.
    QCOMPARE((QStringList{unknown.book->yazar, unknown.book->yayinevi, unknown.book->kategori,
                          unknown.book->dil, unknown.book->kapak_url, *unknown.raf_no, *unknown.cevirmen}),
             QStringList(7, QString()));
    QCOMPARE(unknown.durum, DURUM_BASARILI);
    QCOMPARE(unknown.durum_mesaji, QStringLiteral("Onay Bekleniyor"));
}

void TestIntakeRows::approved_copies_are_added_and_refused_ones_named() {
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

    BulkReviewRow refused = first;
    refused.kitap_id = QStringLiteral("SLV0044");
    refused.book->kitap_adi = QStringLiteral("RED");
    // A temporary trigger exists only on the connection that created it, so it has to be made on
    // the one the service inserts through. It gives a refusal that has nothing to do with a
    // duplicate id.
    test::raw_conn(*db).execute(
        QStringLiteral("CREATE TEMP TRIGGER red BEFORE INSERT ON Kitaplar WHEN NEW.kitap_adi = 'RED' "
                       "BEGIN SELECT RAISE(ABORT, 'reddedildi'); END"));

    // The order matters: a refusal comes before the good copy and another after it. That shows
    // that the first does not stop the run and the last does not undo what was already added.
    const AddedCopies result = add_reviewed_copies(*db, {taken, first, refused});
    QCOMPARE(result.added, 1);
    QCOMPARE(result.refused,
             (QList<RefusedCopy>{{"SLV0043", "Kürk Mantolu Madonna", "HATA: Bu Kitap ID zaten kayıtlı."},
                                 {"SLV0044", "RED", "HATA: reddedildi"}}));
    const sql::Rows stored =
        test::raw_conn(*db)
            .execute(QStringLiteral("SELECT kitap_id, isbn, kitap_adi, yazar, yayinevi, "
                                    "baski_yili, kategori, cevirmen, sayfa_sayisi, dil, "
                                    "raf_no, kapak_url, durum FROM Kitaplar ORDER BY kitap_id"))
            .fetchall();
    // One row was there before and one was added. Sorting by id puts the new SLV0042 first and the
    // older SLV0043 second.
    QCOMPARE(stored.size(), 2);
    QStringList values;
    for (const QVariant& value : stored.at(0).values())
        values << value.toString();
    // The shelf text is stored as typed, in small letters. A NULL would also read as an empty text
    // here, so the blank cevirmen does not tell the two apart.
    QCOMPARE(values,
             (QStringList{"SLV0042", "9789753638029", "Kürk Mantolu Madonna", "Sabahattin Ali", "YKY", "2019",
                          "Roman", "", "160", "Türkçe", "a-12", "http://kapak/1.jpg", "Rafta"}));
    QCOMPARE(stored.at(1)[QStringLiteral("kitap_adi")].toString(), QStringLiteral("Önceden"));
}

void TestIntakeRows::closing_text_names_every_refused_copy() {
    const QString count = QStringLiteral("2 kitap eklendi.");
    QCOMPARE(closing_text(count, {}), count);
    const RefusedCopy taken{"SLV0043", "Dune", "HATA: Bu Kitap ID zaten kayıtlı."};
    QCOMPARE(closing_text(count, {taken, {"SLV0044", "Yeni", "HATA: disk dolu"}}),
             QStringLiteral("2 kitap eklendi.\n\nEklenemeyen kitaplar:\n"
                            "SLV0043 (Dune): HATA: Bu Kitap ID zaten kayıtlı.\n"
                            "SLV0044 (Yeni): HATA: disk dolu"));
    // However many were refused, the box stays short enough to show its button.
    const QStringList lines = closing_text(count, QList<RefusedCopy>(25, taken)).split(u'\n');
    // Three lines come before the names: the count, a blank line and the heading. Twenty copies
    // are named, and the last line sums up the other 25 - 20 = 5.
    QCOMPARE(lines.size(), 3 + 20 + 1);
    QCOMPARE(lines.at(22), QStringLiteral("SLV0043 (Dune): HATA: Bu Kitap ID zaten kayıtlı."));
    QCOMPARE(lines.last(), QStringLiteral("... ve 5 kitap daha."));
}

void TestIntakeRows::percentages_truncate_in_double_precision_data() {
    QTest::addColumn<int>("done");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("span");
    QTest::addColumn<int>("percent");
    // 0.58 has no exact double, and 29 / 50 * 50 comes out just below 29, so truncation gives 28.
    // Multiplying before dividing would give 29.
    QTest::newRow("29th of 50 photos") << 29 << 50 << 50 << 28;
    QTest::newRow("29th of 100 codes") << 29 << 100 << 100 << 28;
    QTest::newRow("1st of 3") << 1 << 3 << 50 << 16;
    QTest::newRow("2nd of 3") << 2 << 3 << 50 << 33;
    // 4 / 7 * 50 is about 28.57, which rounding would turn into 29.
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
