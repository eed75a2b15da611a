/*
 * Tests the rules that merge an Open Library and a Google Books result into one record. Three
 * tables cover the rules for a text field, the category list and the cover address on their own.
 * The remaining tests run merge_sources, which combines them, and check key order, one-sided
 * results and the case where neither source found the book. No network or application object is
 * needed, as the inputs are plain values.
 */
#include "catalogue/book_merge.h"

#include <QtTest>

using namespace catalogue;
using namespace Qt::StringLiterals;
using namespace catalogue::book_merge;

class TestBookMerge : public QObject {
    Q_OBJECT

private slots:
    void field_rule_prefers_a_latin_open_library_value_data();
    void field_rule_prefers_a_latin_open_library_value();
    void categories_keep_open_library_then_add_googles_new_ones_data();
    void categories_keep_open_library_then_add_googles_new_ones();
    void cover_prefers_google_then_secures_open_library_data();
    void cover_prefers_google_then_secures_open_library();
    void merged_record_has_eight_keys_in_order();
    void only_google_books_knows_the_isbn();
    void nothing_found_by_either_source_is_no_record();
};

// In most rows the Google value differs from the Open Library one, so a wrong choice shows in the
// result.
void TestBookMerge::field_rule_prefers_a_latin_open_library_value_data() {
    QTest::addColumn<QString>("ol");
    QTest::addColumn<QString>("gb");
    QTest::addColumn<QString>("chosen");
    // Besides Turkish letters, this value holds an apostrophe, comma, digit, full stop, hyphen and
    // spaces, all of which must be accepted.
    QTest::newRow("turkish letters win")
        << u"Çalıkuşu'nun Öyküsü, 2. Baskı - Ğİş"_s << "Other" << u"Çalıkuşu'nun Öyküsü, 2. Baskı - Ğİş"_s;
    QTest::newRow("cyrillic gives way") << u"Война и мир"_s << "War and Peace"
                                        << "War and Peace";
    QTest::newRow("greek gives way") << u"Ἰλιάς"_s << "Iliad"
                                     << "Iliad";
    // One character outside the accepted set rejects the whole value. The colon is not stripped;
    // Google's text is taken instead.
    QTest::newRow("colon gives way") << "Dune: Messiah"
                                     << "Dune Messiah"
                                     << "Dune Messiah";
    QTest::newRow("brackets give way") << "Dune (1965)"
                                       << "Dune"
                                       << "Dune";
    // Being a Latin letter is not enough: é is refused here and â in the next row, while the
    // Turkish letters above pass.
    QTest::newRow("accented e gives way") << u"Les Misérables"_s << "Les Miserables"
                                          << "Les Miserables";
    QTest::newRow("circumflex gives way") << u"Hâkimiyet"_s << "Hakimiyet"
                                          << "Hakimiyet";
    // A tab within the text is refused although ordinary spaces are accepted.
    QTest::newRow("tab inside gives way") << "A\tB"
                                          << "AB"
                                          << "AB";
    // With no Google value to fall back on, the refused text is not brought back; the field ends
    // up empty.
    QTest::newRow("non-latin with no google value is empty") << u"Война"_s << ""
                                                             << "";
    // Spaces alone count as no value, and the Google text that takes over is trimmed as well.
    QTest::newRow("blank open library value is empty") << "   "
                                                       << " Google "
                                                       << "Google";
    QTest::newRow("chosen value is trimmed") << "  Sefiller  "
                                             << "x"
                                             << "Sefiller";
    QTest::newRow("empty both") << ""
                                << ""
                                << "";
}

void TestBookMerge::field_rule_prefers_a_latin_open_library_value() {
    QFETCH(QString, ol);
    QFETCH(QString, gb);
    QFETCH(QString, chosen);
    QCOMPARE(clean_api_field(ol, gb), chosen);
}

void TestBookMerge::categories_keep_open_library_then_add_googles_new_ones_data() {
    QTest::addColumn<QStringList>("ol");
    QTest::addColumn<QStringList>("gb");
    QTest::addColumn<QStringList>("merged");
    // Open Library's entries keep their order and place. "History" is already there, so "Drama"
    // alone is appended.
    QTest::newRow("shared entry once") << QStringList{"Fiction", "History"} << QStringList{"History", "Drama"}
                                       << QStringList{"Fiction", "History", "Drama"};
    // Google's entries are checked against Open Library's list, not against those already
    // appended, so both copies of "Drama" survive. Removing duplicates from the final list would
    // break this row.
    QTest::newRow("google repeats stay")
        << QStringList{} << QStringList{"Drama", "Drama"} << QStringList{"Drama", "Drama"};
    // The comparison is case-sensitive, so "history" and "History" count as two categories.
    QTest::newRow("case differs") << QStringList{"history"} << QStringList{"History"}
                                  << QStringList{"history", "History"};
    // Open Library's own repeats are kept, while Google's "A" is dropped because it is already
    // present.
    QTest::newRow("open library repeats stay")
        << QStringList{"A", "A"} << QStringList{"A"} << QStringList{"A", "A"};
}

void TestBookMerge::categories_keep_open_library_then_add_googles_new_ones() {
    QFETCH(QStringList, ol);
    QFETCH(QStringList, gb);
    QFETCH(QStringList, merged);
    QCOMPARE(merge_categories(ol, gb), merged);
}

void TestBookMerge::cover_prefers_google_then_secures_open_library_data() {
    QTest::addColumn<QString>("ol");
    QTest::addColumn<QString>("gb");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("google wins") << "https://ol/c.jpg"
                                 << "https://gb/t.jpg"
                                 << "https://gb/t.jpg";
    QTest::newRow("open library made https") << "http://ol/c.jpg?u=http://x"
                                             << ""
                                             << "https://ol/c.jpg?u=http://x";
    // A Google cover made of a space counts as missing, and an address that is already https must
    // not be changed again.
    QTest::newRow("open library already https") << "https://ol/c.jpg"
                                                << " "
                                                << "https://ol/c.jpg";
    QTest::newRow("none") << ""
                          << ""
                          << "";
}

void TestBookMerge::cover_prefers_google_then_secures_open_library() {
    QFETCH(QString, ol);
    QFETCH(QString, gb);
    QFETCH(QString, chosen);
    QCOMPARE(clean_cover_url(ol, gb), chosen);
}

void TestBookMerge::merged_record_has_eight_keys_in_order() {
    const SourceBookInfo ol{.found = true,
                            .title = "Sefiller",
                            .authors = "Victor Hugo",
                            .publisher = "Can",
                            .publish_date = "March 2005",
                            .pages = "0",
                            .categories = {"Roman"},
                            .cover_url = "http://ol/c.jpg"};
    // Google has a rival value for most fields but an empty publisher and cover, so the result
    // shows which side each field came from.
    const SourceBookInfo gb{.found = true,
                            .title = "Les Mis",
                            .authors = "V. Hugo",
                            .publisher = "",
                            .publish_date = "2005",
                            .pages = "480",
                            .categories = {"Fiction", "Roman"},
                            .cover_url = ""};
    // The ISBN has spaces around it to show that it is copied as given, unlike the text fields,
    // which are trimmed.
    const auto record = merge_sources(ol, gb, " 978-975 ");
    QVERIFY(record);
    // Compares the order as well as the names, so adding, dropping or moving a key in the merged
    // record fails here.
    QCOMPARE(record->keys(), (QStringList{"kitap_adi", "yazar", "yayinevi", "baski_yili", "kategori_str",
                                          "sayfa_sayisi", "kapak_url", "isbn"}));
    QCOMPARE(record->value("kitap_adi"), QString("Sefiller"));
    QCOMPARE(record->value("yayinevi"), QString("Can"));
    // The date is kept as written; it is neither cut down to a year nor replaced by Google's
    // shorter "2005".
    QCOMPARE(record->value("baski_yili"), QString("March 2005"));
    // Open Library's "Roman" comes first, then Google's "Fiction"; Google's own "Roman" is a
    // repeat and is left out.
    QCOMPARE(record->value("kategori_str"), QString("Roman, Fiction"));
    // The text "0" counts as a value, so it wins over Google's "480". Only a blank or refused text
    // gives way.
    QCOMPARE(record->value("sayfa_sayisi"), QString("0"));
    QCOMPARE(record->value("kapak_url"), QString("https://ol/c.jpg"));
    QCOMPARE(record->value("isbn"), QString(" 978-975 "));
    // "dil" is not among the eight keys, and asking for an absent key gives an empty string.
    QCOMPARE(record->value("dil"), QString());
}

void TestBookMerge::only_google_books_knows_the_isbn() {
    const SourceBookInfo gb{.found = true,
                            .title = "Title",
                            .authors = "A, B",
                            .publisher = "P",
                            .publish_date = "2001",
                            .pages = "12",
                            .categories = {"X"},
                            .cover_url = "https://gb/t.jpg"};
    // The default-built first argument stands for an Open Library lookup that found nothing; each
    // field checked below then comes from Google.
    const auto record = merge_sources({}, gb, "9780000000002");
    QVERIFY(record);
    QCOMPARE(record->value("kitap_adi"), QString("Title"));
    QCOMPARE(record->value("yazar"), QString("A, B"));
    QCOMPARE(record->value("kategori_str"), QString("X"));
    QCOMPARE(record->value("kapak_url"), QString("https://gb/t.jpg"));
}

void TestBookMerge::nothing_found_by_either_source_is_no_record() {
    // The result is an empty optional, which callers must test before reading a field.
    QVERIFY(!merge_sources({}, {}, "978"));
    // A found source with nothing in it still makes a record.
    SourceBookInfo found_but_bare;
    // The flag alone separates this case from the one above, so merge_sources decides by it and
    // not by whether the fields have content.
    found_but_bare.found = true;
    const auto record = merge_sources(found_but_bare, {}, "978");
    QVERIFY(record);
    QCOMPARE(record->value("kitap_adi"), QString());
}

QTEST_APPLESS_MAIN(TestBookMerge)
#include "tst_book_merge.moc"
