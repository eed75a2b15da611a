/*
 * Runs the typed settings readers against an in-memory store, looking each one up by its settings
 * key in a shared table. One test stores a raw value first and checks how the reader converts or
 * refuses it. The other leaves the store empty and checks the default that is answered and also
 * written back. Both compare through QVariant, so readers with different result types fit the same
 * rows. The two data tables belong together: a default written by one must make sense under the
 * conversions listed in the other.
 */
#include "core/app_error.h"
#include "memory_settings.h"
#include "rules/calendar_settings.h"
#include "rules/fine_settings.h"
#include "rules/loan_settings.h"
#include "rules/program_settings.h"

#include <QTest>

#include <functional>

namespace {

using Reader = std::function<QVariant(core::SettingsReader&)>;

// Wraps a reader of any result type in one common signature. The lambda copies the function
// pointer and packs the result into a QVariant, so boolean, numeric and text readers can share one
// map.
template <typename Value> Reader answer_of(Value (*read)(core::SettingsReader&)) {
    return [read](core::SettingsReader& db) {
        return QVariant::fromValue(read(db));
    };
}

// Every typed reader by the key it reads.
const QMap<QString, Reader>& readers() {
    using namespace services;
    // Built on the first call and shared by every row after that. A reader added here is tested
    // once rows with its key are added to the two data slots.
    static const QMap<QString, Reader> table = {
        {QStringLiteral("ceza_master_switch"), answer_of(fine_settings::switched_on)},
        {QStringLiteral("ceza_senaryo"), answer_of(fine_settings::senaryo)},
        {QStringLiteral("ceza_tolerans_gun"), answer_of(fine_settings::tolerance_days)},
        {QStringLiteral("ceza_gunluk_bedel"), answer_of(fine_settings::daily_fee)},
        {QStringLiteral("ceza_haftasonu_dahil"), answer_of(calendar_settings::weekends_open)},
        {QStringLiteral("ceza_tatiller"), answer_of(calendar_settings::holiday_text)},
        {QStringLiteral("odunc_gun_sayisi"), answer_of(loan_settings::loan_days)},
        {QStringLiteral("uzatma_limiti"), answer_of(loan_settings::renewal_limit)},
        {QStringLiteral("gunluk_kitap_limiti"), answer_of(loan_settings::active_loan_limit)},
        {QStringLiteral("google_books_api_key"), answer_of(program_settings::google_books_api_key)},
        {QStringLiteral("demirbas_on_eki"), answer_of(program_settings::demirbas_on_eki)},
        {QStringLiteral("hizli_islem_bildirimi_sabit"), answer_of(program_settings::notices_stay)},
        {QStringLiteral("yedekleme_klasoru"), answer_of(program_settings::backup_folder)},
        {QStringLiteral("gecmis_senkronize"), answer_of(program_settings::history_scored)},
    };
    return table;
}

// Decodes UTF-8, which the Turkish and Arabic-Indic rows need to arrive intact.
QVariant text(const char* value) {
    return QVariant(QString::fromUtf8(value));
}

// Takes qint64, so a plain literal such as 3 becomes a 64-bit variant in the expected column.
QVariant whole(qint64 value) {
    return QVariant::fromValue(value);
}

} // namespace

// Two data-driven slots: the first covers keys that hold a value, the second covers keys that are
// absent from the store.
class TestSettingsReaders : public QObject {
    Q_OBJECT

private slots:
    void reads_the_stored_value_data();
    void reads_the_stored_value();
    void missing_key_answers_and_stores_the_default_data();
    void missing_key_answers_and_stores_the_default();
};

void TestSettingsReaders::reads_the_stored_value_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");
    // An invalid expected value: the reader throws core::ValueError.
    QTest::addColumn<QVariant>("expected");

    const QString master = QStringLiteral("ceza_master_switch");
    QTest::newRow("fines on") << master << text("1") << QVariant(true);
    QTest::newRow("fines off") << master << text("0") << QVariant(false);
    // The switch wants the exact text 1. A leading blank, 1.0 and True all read as off, and none
    // of them raises an error.
    QTest::newRow("fines: blank before 1") << master << text(" 1") << QVariant(false);
    QTest::newRow("fines: 1.0") << master << text("1.0") << QVariant(false);
    QTest::newRow("fines: True") << master << text("True") << QVariant(false);
    // Null here is a stored value, which is a different case from a missing key.
    QTest::newRow("fines: null") << master << QVariant() << QVariant(false);
    QTest::newRow("fines: bytes 1") << master << QVariant(QByteArray("1")) << QVariant(true);
    QTest::newRow("scenario as stored")
        << QStringLiteral("ceza_senaryo") << text("Ambargo") << text("Ambargo");
    // Blanks around a whole number are accepted, so " 3 " gives 3, while "2.5" and the empty text
    // below throw.
    QTest::newRow("grace days") << QStringLiteral("ceza_tolerans_gun") << text(" 3 ") << whole(3);
    QTest::newRow("grace days: 2.5") << QStringLiteral("ceza_tolerans_gun") << text("2.5") << QVariant();
    QTest::newRow("grace days: empty") << QStringLiteral("ceza_tolerans_gun") << text("") << QVariant();
    QTest::newRow("daily fee") << QStringLiteral("ceza_gunluk_bedel") << text("2.5") << QVariant(2.5);
    // A stored fee takes a decimal point and refuses a comma with ValueError.
    QTest::newRow("daily fee: decimal comma")
        << QStringLiteral("ceza_gunluk_bedel") << text("1,5") << QVariant();

    QTest::newRow("weekends open") << QStringLiteral("ceza_haftasonu_dahil") << text("1") << QVariant(true);
    QTest::newRow("weekends: other text")
        << QStringLiteral("ceza_haftasonu_dahil") << text("evet") << QVariant(false);
    QTest::newRow("closed days as stored")
        << QStringLiteral("ceza_tatiller") << text("01.05.2024, 19.05.2024")
        << text("01.05.2024, 19.05.2024");

    QTest::newRow("loan days") << QStringLiteral("odunc_gun_sayisi") << text("21") << whole(21);
    QTest::newRow("loan days: no number")
        << QStringLiteral("odunc_gun_sayisi") << text("on beş") << QVariant();
    const QString renewals = QStringLiteral("uzatma_limiti");
    QTest::newRow("renewals") << renewals << text("3") << whole(3);
    QTest::newRow("renewals: zero") << renewals << text("0") << whole(0);
    // A digit of another script counts by its value: Arabic-Indic three gives 3.
    QTest::newRow("renewals: Arabic-Indic digit") << renewals << text("٣") << whole(3);
    // Text that is not purely digits falls back to the default of 1 instead of throwing, unlike
    // the loan days reader. The sign here, the blank in " 2" and the empty text all take that
    // path.
    QTest::newRow("renewals: sign") << renewals << text("-1") << whole(1);
    QTest::newRow("renewals: blank around") << renewals << text(" 2") << whole(1);
    QTest::newRow("renewals: empty") << renewals << text("") << whole(1);
    QTest::newRow("active loans") << QStringLiteral("gunluk_kitap_limiti") << text("4") << whole(4);
    QTest::newRow("active loans: 2.0") << QStringLiteral("gunluk_kitap_limiti") << text("2.0") << QVariant();

    QTest::newRow("look-up key") << QStringLiteral("google_books_api_key") << text("AIza") << text("AIza");
    // A stored null comes back as the text None, not as an empty key.
    QTest::newRow("look-up key: null")
        << QStringLiteral("google_books_api_key") << QVariant() << text("None");
    QTest::newRow("inventory prefix") << QStringLiteral("demirbas_on_eki") << text("KTP") << text("KTP");
    QTest::newRow("notices stay") << QStringLiteral("hizli_islem_bildirimi_sabit") << text("1")
                                  << QVariant(true);
    QTest::newRow("notices: 1.0") << QStringLiteral("hizli_islem_bildirimi_sabit") << text("1.0")
                                  << QVariant(false);
    QTest::newRow("backup folder") << QStringLiteral("yedekleme_klasoru") << text("arsiv") << text("arsiv");
    const QString scored = QStringLiteral("gecmis_senkronize");
    // This switch works the other way round from the ones above: False in either letter case turns
    // it off, while 0 and the empty text leave it on.
    QTest::newRow("history: False") << scored << text("False") << QVariant(false);
    QTest::newRow("history: FALSE") << scored << text("FALSE") << QVariant(false);
    QTest::newRow("history: True") << scored << text("True") << QVariant(true);
    QTest::newRow("history: 0") << scored << text("0") << QVariant(true);
    QTest::newRow("history: empty") << scored << text("") << QVariant(true);
}

void TestSettingsReaders::reads_the_stored_value() {
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    QFETCH(QVariant, expected);
    test::MemorySettings settings;
    settings.values.insert(key, stored);
    // An unknown key yields an empty function. The check below stops a mistyped row there, before
    // the call would throw std::bad_function_call.
    const Reader read = readers().value(key);
    QVERIFY(read);
    // ValueError is required exactly; another exception type fails the row.
    if (!expected.isValid()) {
        QVERIFY_THROWS_EXCEPTION(core::ValueError, read(settings));
    } else {
        QCOMPARE(read(settings), expected);
    }
    QCOMPARE(settings.values.value(key), stored); // a stored value is never rewritten
}

void TestSettingsReaders::missing_key_answers_and_stores_the_default_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("expected");
    // The text the settings table keeps of the stored default.
    QTest::addColumn<QString>("stored_text");

    QTest::newRow("fines switch") << QStringLiteral("ceza_master_switch") << QVariant(false) << "0";
    QTest::newRow("scenario") << QStringLiteral("ceza_senaryo") << text("Para") << "Para";
    QTest::newRow("grace days") << QStringLiteral("ceza_tolerans_gun") << whole(0) << "0";
    // The fee default is kept as "1.0", so its decimal survives in the stored text.
    QTest::newRow("daily fee") << QStringLiteral("ceza_gunluk_bedel") << QVariant(1.0) << "1.0";
    QTest::newRow("weekends") << QStringLiteral("ceza_haftasonu_dahil") << QVariant(false) << "0";
    QTest::newRow("closed days") << QStringLiteral("ceza_tatiller") << text("") << "";
    QTest::newRow("loan days") << QStringLiteral("odunc_gun_sayisi") << whole(15) << "15";
    QTest::newRow("renewals") << QStringLiteral("uzatma_limiti") << whole(1) << "1";
    QTest::newRow("active loans") << QStringLiteral("gunluk_kitap_limiti") << whole(2) << "2";
    QTest::newRow("look-up key") << QStringLiteral("google_books_api_key") << text("") << "";
    QTest::newRow("inventory prefix") << QStringLiteral("demirbas_on_eki") << text("SLV") << "SLV";
    QTest::newRow("notices") << QStringLiteral("hizli_islem_bildirimi_sabit") << QVariant(false) << "0";
    QTest::newRow("backup folder") << QStringLiteral("yedekleme_klasoru") << text("yedekler") << "yedekler";
    // Stored as False, not 0. The reader takes a stored 0 as true, so writing 0 would switch the
    // setting on at the next read.
    QTest::newRow("history") << QStringLiteral("gecmis_senkronize") << QVariant(false) << "False";
}

void TestSettingsReaders::missing_key_answers_and_stores_the_default() {
    QFETCH(QString, key);
    QFETCH(QVariant, expected);
    QFETCH(QString, stored_text);
    test::MemorySettings settings;
    const Reader read = readers().value(key);
    QVERIFY(read);
    QCOMPARE(read(settings), expected);
    // The whole list is compared, so the reader must ask the store for its own key once and for
    // nothing else.
    QCOMPARE(settings.reads, QStringList{key});
    // Needed for the defaults that are empty texts: it tells a stored empty value from a key that
    // was not written.
    QVERIFY(settings.values.contains(key));
    // Compares the text form, since the stored variant may be a number or a string.
    QCOMPARE(core::py_str(settings.values.value(key)), stored_text);
}

QTEST_GUILESS_MAIN(TestSettingsReaders)
#include "tst_settings_readers.moc"
