/*
 * Pins how badge settings are read from a store, checked for order and turned into the next badge
 * to give. Reading goes through test::MemorySettings, so the tests see both the values and the
 * side effects of from_db: which keys were asked for and which defaults were stored. The
 * validation and badge tests need no store and build settings straight from thresholds. A
 * threshold of 0 switches its badge off, which the order check and the badge choice both have to
 * respect. Badges already held arrive as one text that is searched for marker words.
 */
#include "memory_settings.h"
#include "rules/gamification_settings.h"

#include <QTest>

using services::GamificationSettings;

namespace {

// Listed in the order from_db reads them; the tests compare this list with the recorded reads and
// pair it by index with the stored defaults.
const QStringList game_keys = {QStringLiteral("okuma_xp_puani"), QStringLiteral("bronz_rozet_esigi"),
                               QStringLiteral("gumus_rozet_esigi"), QStringLiteral("altin_rozet_esigi"),
                               QStringLiteral("elmas_rozet_esigi")};

// Keeps the order of game_keys, so one list comparison covers the whole reading.
QList<qint64> fields(const GamificationSettings& s) {
    return {s.xp_per_unique_book, s.bronze_threshold, s.silver_threshold, s.gold_threshold,
            s.diamond_threshold};
}

// Needs four entries, bronze first, since the indexes are not checked here. The points per book
// are left out and keep the struct's own default.
GamificationSettings with_thresholds(const QList<qint64>& t) {
    return GamificationSettings{.bronze_threshold = t[0],
                                .silver_threshold = t[1],
                                .gold_threshold = t[2],
                                .diamond_threshold = t[3]};
}

} // namespace

class TestGamificationSettings : public QObject {
    Q_OBJECT

private slots:
    void from_db_stores_and_answers_defaults();
    void from_db_reads_stored_values_data();
    void from_db_reads_stored_values();
    void from_db_stops_at_a_value_that_is_not_whole();
    void validate_accepts_data();
    void validate_accepts();
    void validate_refuses_data();
    void validate_refuses();
    void highest_new_badge_data();
    void highest_new_badge();
    void badges_passed_over_come_one_per_call();
};

void TestGamificationSettings::from_db_stores_and_answers_defaults() {
    test::MemorySettings settings;
    QCOMPARE(fields(GamificationSettings::from_db(settings)), (QList<qint64>{50, 3, 10, 25, 50}));
    QCOMPARE(settings.reads, game_keys);
    // The defaults are stored as text although the fields are whole numbers, so a later read
    // parses them like any other stored text.
    const QStringList stored_texts = {QStringLiteral("50"), QStringLiteral("3"), QStringLiteral("10"),
                                      QStringLiteral("25"), QStringLiteral("50")};
    for (int i = 0; i < game_keys.size(); ++i)
        QCOMPARE(settings.values.value(game_keys[i]), QVariant(stored_texts[i]));
}

void TestGamificationSettings::from_db_reads_stored_values_data() {
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("empty counts as 0") << QVariant(QStringLiteral("")) << qint64(0);
    // The key exists, so MemorySettings hands back the null itself and not the default: the result
    // is 0, not 50 or 3.
    QTest::newRow("null counts as 0") << QVariant() << qint64(0);
    QTest::newRow("negative becomes 0") << QVariant(QStringLiteral("-5")) << qint64(0);
    QTest::newRow("blanks around") << QVariant(QStringLiteral(" 7 ")) << qint64(7);
    QTest::newRow("zero") << QVariant(QStringLiteral("0")) << qint64(0);
    QTest::newRow("plus sign") << QVariant(QStringLiteral("+12")) << qint64(12);
}

void TestGamificationSettings::from_db_reads_stored_values() {
    QFETCH(QVariant, stored);
    QFETCH(qint64, expected);
    // The value goes into every key, so each field shows the same reading.
    test::MemorySettings settings;
    for (const QString& key : game_keys)
        settings.values.insert(key, stored);
    QCOMPARE(fields(GamificationSettings::from_db(settings)), QList<qint64>(5, expected));
}

// Reading stops at the third key. The gold key is never asked for, so its default is not stored
// either, while the keys before it have been read already.
void TestGamificationSettings::from_db_stops_at_a_value_that_is_not_whole() {
    test::MemorySettings settings;
    settings.values.insert(QStringLiteral("gumus_rozet_esigi"), QStringLiteral("2.5"));
    QVERIFY_THROWS_EXCEPTION(core::ValueError, GamificationSettings::from_db(settings));
    QCOMPARE(settings.reads, game_keys.mid(0, 3));
    QVERIFY(!settings.values.contains(QStringLiteral("altin_rozet_esigi")));
}

void TestGamificationSettings::validate_accepts_data() {
    QTest::addColumn<QList<qint64>>("thresholds");
    QTest::newRow("defaults") << QList<qint64>{3, 10, 25, 50};
    // Zeros drop out before the comparison, which leaves 10 < 50.
    QTest::newRow("switched-off badges skipped") << QList<qint64>{0, 10, 0, 50};
    QTest::newRow("all off") << QList<qint64>{0, 0, 0, 0};
}

void TestGamificationSettings::validate_accepts() {
    QFETCH(QList<qint64>, thresholds);
    QVERIFY_THROWS_NO_EXCEPTION(with_thresholds(thresholds).validate());
}

void TestGamificationSettings::validate_refuses_data() {
    QTest::addColumn<QList<qint64>>("thresholds");
    QTest::newRow("falling") << QList<qint64>{10, 3, 25, 50};
    QTest::newRow("equal") << QList<qint64>{3, 10, 10, 50};
    // Without the 0 the two fives become neighbours, so comparing just adjacent entries of the
    // full list would miss this case.
    QTest::newRow("equal around a switched-off one") << QList<qint64>{5, 0, 5, 50};
    QTest::newRow("diamond below gold") << QList<qint64>{3, 10, 25, 20};
}

void TestGamificationSettings::validate_refuses() {
    QFETCH(QList<qint64>, thresholds);
    try {
        with_thresholds(thresholds).validate();
        // Without this line a validate() that throws nothing would let the test pass.
        QFAIL("thresholds out of order were accepted");
    } catch (const core::ValueError& e) {
        QCOMPARE(e.message(),
                 QStringLiteral("Rozet eşikleri küçükten büyüğe ve birbirinden farklı olmalıdır."));
    }
}

void TestGamificationSettings::highest_new_badge_data() {
    QTest::addColumn<QList<qint64>>("thresholds");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QString>("held");
    QTest::addColumn<QString>("expected"); // empty: no badge
    const QList<qint64> defaults = {3, 10, 25, 50};
    QTest::newRow("below bronze") << defaults << qint64(2) << ""
                                  << "";
    QTest::newRow("bronze reached, no badge text") << defaults << qint64(3) << QString() << "🥉 Bronz Okur";
    QTest::newRow("diamond first") << defaults << qint64(50) << ""
                                   << "💎 Elmas Okur";
    // 50 books reach all four badges; diamond is held, so the next one down is given.
    QTest::newRow("then gold") << defaults << qint64(50) << "💎 Elmas Okur"
                               << "🥇 Altın Okur";
    // Holding a higher badge does not rule out a lower one: 12 books reach silver and bronze, and
    // bronze is still missing.
    QTest::newRow("bronze after silver") << defaults << qint64(12) << "🥈 Gümüş Okur"
                                         << "🥉 Bronz Okur";
    QTest::newRow("all held") << defaults << qint64(12) << "🥉 Bronz Okur, 🥈 Gümüş Okur"
                              << "";
    // 30 books reach gold, but "Altın" inside the longer word counts as gold held, so silver
    // follows.
    QTest::newRow("marker word anywhere counts") << defaults << qint64(30) << "Altınkalem"
                                                 << "🥈 Gümüş Okur";
    QTest::newRow("marker is case-sensitive") << defaults << qint64(3) << "bronz"
                                              << "🥉 Bronz Okur";
    // A threshold of 0 must not count as reached, or 100 books would give diamond here.
    QTest::newRow("diamond off") << QList<qint64>{3, 10, 25, 0} << qint64(100) << ""
                                 << "🥇 Altın Okur";
    // validate() would refuse these equal thresholds; the choice still has a fixed answer because
    // the higher badge goes first.
    QTest::newRow("equal thresholds: higher wins") << QList<qint64>{5, 5, 0, 0} << qint64(5) << ""
                                                   << "🥈 Gümüş Okur";
}

void TestGamificationSettings::highest_new_badge() {
    QFETCH(QList<qint64>, thresholds);
    QFETCH(qint64, count);
    QFETCH(QString, held);
    QFETCH(QString, expected);
    QCOMPARE(with_thresholds(thresholds).highest_new_badge(count, held).value_or(QString()), expected);
}

// 30 books pass 25, 10 and 3 but not 50, so gold, silver and bronze come in turn. The loop ends
// because each badge given is added to held; without that, gold would come back on each call.
void TestGamificationSettings::badges_passed_over_come_one_per_call() {
    const GamificationSettings settings;
    QString held;
    QStringList given;
    while (const auto badge = settings.highest_new_badge(30, held)) {
        given << *badge;
        held = held.isEmpty() ? *badge : held + QStringLiteral(", ") + *badge;
    }
    QCOMPARE(given, (QStringList{QStringLiteral("🥇 Altın Okur"), QStringLiteral("🥈 Gümüş Okur"),
                                 QStringLiteral("🥉 Bronz Okur")}));
}

QTEST_GUILESS_MAIN(TestGamificationSettings)
#include "tst_gamification_settings.moc"
