/*
 * Checks the reminder for a pupil's parent at three points: turning a written phone number into
 * bare digits with the country code, composing the Turkish text, and putting both into a WhatsApp
 * link. Each step is tested with plain strings, so no database or window is needed.
 */
#include "services/parent_reminder.h"

#include <QTest>
#include <QUrlQuery>

using namespace services::parent_reminder;

class TestParentReminder : public QObject {
    Q_OBJECT

private slots:
    void numbers_become_international_data();
    void numbers_become_international();
    void link_carries_the_text_encoded();
};

void TestParentReminder::numbers_become_international_data() {
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("number");
    QTest::newRow("leading zero") << "0555 111 22 33"
                                  << "905551112233";
    QTest::newRow("ten digits") << "555-111-22 33"
                                << "905551112233";
    QTest::newRow("plus and country") << "+90 555 111 22 33"
                                      << "905551112233";
    QTest::newRow("brackets") << "(0555) 111 22 33"
                              << "905551112233";
    // Ten digits that already begin with 90 stay as they are, whereas 5551112233 gets 90 put in
    // front.
    QTest::newRow("ten digits starting 90") << "90 555 111 22"
                                            << "9055511122";
    QTest::newRow("double zero prefix") << "00 90 555 111 22 33"
                                        << "00905551112233";
    QTest::newRow("short") << "555 11 22"
                           << "5551122";
    QTest::newRow("no digits") << "yok"
                               << "";
    // Digits of other scripts count as digits too and come out as ASCII ones.
    QTest::newRow("Arabic-Indic digits") << QString::fromUtf8("٠٥٥٥١١١٢٢٣٣") << "905551112233";
    QTest::newRow("fullwidth digits") << QString::fromUtf8("５５５１１１２２３３") << "905551112233";
}

void TestParentReminder::numbers_become_international() {
    QFETCH(QString, phone);
    QFETCH(QString, number);
    QCOMPARE(international_number(phone), number);
}

void TestParentReminder::link_carries_the_text_encoded() {
    const QString text = message(QStringLiteral("Ayşe Yılmaz (7-B)"), QStringLiteral("Tom & Jerry #2 + 100%"),
                                 QStringLiteral("2025-03-14"));
    QCOMPARE(text, QStringLiteral(
                       "Sayın Velimiz, Selvor Diveverov sistemine göre öğrencimiz Ayşe Yılmaz tarafından "
                       "ödünç alınan 'Tom & Jerry #2 + 100%' adlı kitabın son teslim tarihi 2025-03-14 "
                       "olarak görünmektedir. Kitabı kütüphaneye iade etmenizi rica ederiz."));
    // Spaces around the name are trimmed: counted from 0, words 7 and 8 are Can and Ak. A leading
    // space left in would make field 7 empty and push Can to 8.
    QCOMPARE(
        message(QStringLiteral(" Can Ak "), QStringLiteral("K"), QStringLiteral("t")).section(u' ', 7, 8),
        QStringLiteral("Can Ak"));
    // A bare & would end the text parameter and a bare # would start the fragment; a + may be read
    // as a space, so it must leave as %2B.
    const QUrl url = link(QStringLiteral("905551112233"), QStringLiteral("a b&c#d+e%ş"));
    QCOMPARE(url.toEncoded(),
             QByteArrayLiteral(
                 "https://web.whatsapp.com/send?phone=905551112233&text=a%20b%26c%23d%2Be%25%C5%9F"));
    QCOMPARE(QUrlQuery(url).queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded),
             QStringLiteral("a b&c#d+e%ş"));
}

QTEST_GUILESS_MAIN(TestParentReminder)
#include "tst_parent_reminder.moc"
