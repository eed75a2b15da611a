/*
 * Checks that an announcement appears as a notice in the window of the given widget, with the role
 * Notification and the announced text as its accessible name. The tests announce through a field
 * in a shown window, then look the notice up among the window's children and ask its accessible
 * interface, or record its Show events. One notice serves the window: later announcements show the
 * same object again.
 */
#include "platform/screen_reader_announcer.h"

#include <QAccessible>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// The accessible name the notice has each time it appears.
class AppearanceRecorder : public QObject {
public:
    QStringList shown_names;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The name is read during the Show event, so the text must be set before the notice is
        // shown. The cast relies on the filter being installed on widgets only.
        if (event->type() == QEvent::Show)
            shown_names << static_cast<QWidget*>(watched)->accessibleName();
        return false;
    }
};

// A shown window with a focused field, as the desk is when an action ends.
struct ShownWindow {
    ShownWindow() {
        new QVBoxLayout(&window);
        window.layout()->addWidget(field);
        window.show();
        field->setFocus();
    }
    QWidget window;
    // Created without a parent before the constructor's body runs; adding it to the layout makes
    // it a child of window, which then deletes it.
    QLineEdit* field = new QLineEdit;
};

} // namespace

class TestScreenReaderAnnouncer : public QObject {
    Q_OBJECT

private slots:
    void notice_is_a_notification_named_after_the_text();
    void each_announcement_shows_the_notice_anew();
    void notice_stays_hidden_with_its_window_until_announced();
};

void TestScreenReaderAnnouncer::notice_is_a_notification_named_after_the_text() {
    ShownWindow shown;
    QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
    // The announcer is a temporary and gone after this line, while the notice lives on as the
    // window's child.
    platform::NotificationAnnouncer().announce(shown.field, QStringLiteral("✅ Kitap verildi"));

    auto* notice = shown.window.findChild<platform::ScreenReaderNotice*>();
    QVERIFY(notice);
    QCOMPARE(notice->parentWidget(), &shown.window);
    QVERIFY(notice->isVisible());
    QAccessibleInterface* seen = QAccessible::queryAccessibleInterface(notice);
    QVERIFY(seen);
    QCOMPARE(seen->role(), QAccessible::Notification);
    QCOMPARE(seen->text(QAccessible::Name), QStringLiteral("✅ Kitap verildi"));
    // It never takes the desk's focus or clicks.
    QCOMPARE(notice->focusPolicy(), Qt::NoFocus);
    QVERIFY(notice->testAttribute(Qt::WA_TransparentForMouseEvents));
    QCOMPARE(notice->size(), QSize(1, 1));
}

void TestScreenReaderAnnouncer::each_announcement_shows_the_notice_anew() {
    ShownWindow shown;
    platform::NotificationAnnouncer announcer;
    announcer.announce(shown.field, QStringLiteral("Birinci"));
    auto* notice = shown.window.findChild<platform::ScreenReaderNotice*>();
    QVERIFY(notice);
    AppearanceRecorder recorder;
    // Installed after the first announcement, so "Birinci" is not among the recorded names.
    notice->installEventFilter(&recorder);

    // A repeated text appears again: the same result twice is spoken twice.
    for (const QString& text : QStringList{"İkinci", "İkinci", "Üçüncü"})
        announcer.announce(shown.field, text);

    QCOMPARE(recorder.shown_names, (QStringList{"İkinci", "İkinci", "Üçüncü"}));
    QCOMPARE(shown.window.findChildren<platform::ScreenReaderNotice*>(), QList{notice});
}

void TestScreenReaderAnnouncer::notice_stays_hidden_with_its_window_until_announced() {
    QWidget window;
    auto* notice = new platform::ScreenReaderNotice(&window);
    // Showing a window also shows its children unless they were hidden explicitly, so a notice
    // that merely waits for its parent would fail here.
    window.show();
    QVERIFY(!notice->isVisible());
}

QTEST_MAIN(TestScreenReaderAnnouncer)
#include "tst_screen_reader_announcer.moc"
