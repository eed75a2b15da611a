#include "app/fines/whatsapp_dialog.h"
#include "core/clock.h"
#include "fake_opener.h"
#include "recording_announcer.h"
#include "recording_shell.h"
#include "support/circulation_rows.h"
#include "support/patience.h"
#include "support/raw_sql.h"
#include "window_fixture.h"

#include <QAccessible>
#include <QInputDialog>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QUrlQuery>
#include <QtTest>

using namespace test;

namespace {

const QDate today(2025, 3, 5);

// Ayşe (10/A, phone) owes two copies, Ali (9/B, no phone) one due today; a copy due tomorrow
// and a returned one are not listed.
struct Reminders {
    Reminders() {
        auto& db = *fixture.db;
        insert(db, StudentRow{1, "Ayşe", "Kaya", "10/A", "Aktif", "0555 111 22 33"});
        insert(db, StudentRow{2, "Ali", "Yılmaz", "9/B"});
        insert(db, StudentRow{3, "Can", "Ak", "9/A", "Aktif", "5321234567"});
        for (const auto& [id, title] : {std::pair{"K1", "Çalıkuşu"},
                                        {"K2", "Tom & Jerry #2"},
                                        {"K3", "Nutuk"},
                                        {"K4", "Yarın"},
                                        {"K5", "Döndü"}})
            insert(db, CopyRow{id, QString(), title, {}, {}, STATUS_ODUNC_VERILDI});
        insert(db, LoanRow{1, "K1", 1, "2025-02-20", "2025-03-04"});
        insert(db, LoanRow{2, "K2", 1, "2025-02-20", "2025-03-05"});
        insert(db, LoanRow{3, "K3", 2, "2025-02-20", "2025-03-05"});
        insert(db, LoanRow{4, "K4", 3, "2025-02-20", "2025-03-06"});
        insert(db, LoanRow{5, "K5", 3, "2025-02-20", "2025-03-01", "2025-03-02"});
        fixture.build();
        previous = platform::set_desktop_shell(shell);
    }
    ~Reminders() { platform::set_desktop_shell(previous); }
    QStringList rows(WhatsAppDialog& dialog) {
        QStringList out;
        for (int r = 0; r < dialog.table->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < 5; ++c)
                cells << dialog.table->item(r, c)->text();
            out << cells.join(u'|');
        }
        return out;
    }
    core::ScopedClock clock{std::make_shared<core::FixedClock>(QDateTime(today, QTime(10, 0)))};
    WindowFixture fixture;
    std::shared_ptr<test::RecordingShell> shell = std::make_shared<test::RecordingShell>();
    std::shared_ptr<platform::DesktopShell> previous;
};

} // namespace

class TestParentReminders : public QObject {
    Q_OBJECT

private slots:
    void menu_row_lists_loans_due();
    void send_all_goes_in_table_order_and_cannot_reenter();
    void missing_number_is_asked_and_stored_data();
    void missing_number_is_asked_and_stored();
    void a_link_nothing_took_is_not_marked_sent();
    void each_row_names_and_sends_its_own_reminder();
};

void TestParentReminders::menu_row_lists_loans_due() {
    Reminders d;
    QStringList rows;
    d.fixture.prompter->on_dialog = [&](QDialog& dialog) {
        if (auto* reminders = qobject_cast<WhatsAppDialog*>(&dialog))
            rows = d.rows(*reminders);
        return int(QDialog::Rejected);
    };
    QListWidget* menu = d.fixture.window->menu_list;
    const auto dialogs_shown = [&] {
        return d.fixture.prompter->titles().count(QStringLiteral("WhatsApp Bildirim Merkezi"));
    };
    // Arrowing over the row only makes it current: a dialog opened there would stop the arrows.
    menu->setFocus();
    menu->setCurrentRow(4);
    while (menu->currentRow() < 6)
        QTest::keyClick(menu, Qt::Key_Down);
    QCOMPARE(menu->currentRow(), 6);
    QCOMPARE(dialogs_shown(), 0);
    // Return opens it, and so does a click on the row, also when it is already current.
    QTest::keyClick(menu, Qt::Key_Return);
    QCOMPARE(dialogs_shown(), 1);
    d.fixture.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(d.fixture.window.get()));
    QTest::mouseClick(menu->viewport(), Qt::LeftButton, {}, menu->visualItemRect(menu->item(6)).center());
    QCOMPARE(dialogs_shown(), 2);
    // A page row's click shows its page and opens nothing.
    QTest::mouseClick(menu->viewport(), Qt::LeftButton, {}, menu->visualItemRect(menu->item(0)).center());
    QCOMPARE(menu->currentRow(), 0);
    QCOMPARE(dialogs_shown(), 2);
    // By due date, then class as text ("10/A" before "9/B"), then first name.
    QCOMPARE(rows, (QStringList{"Ayşe Kaya (10/A)|Çalıkuşu|2025-03-04|0555 111 22 33|Bekliyor",
                                "Ayşe Kaya (10/A)|Tom & Jerry #2|2025-03-05|0555 111 22 33|Bekliyor",
                                "Ali Yılmaz (9/B)|Nutuk|2025-03-05||Bekliyor"}));
}

void TestParentReminders::send_all_goes_in_table_order_and_cannot_reenter() {
    Reminders d;
    WhatsAppDialog dialog(*d.fixture.db);
    dialog.send_all();
    // The first row is opened at once; the next waits one second with every button held.
    QCOMPARE(d.shell->phones(), QStringList{"905551112233"});
    QVERIFY(dialog.send_timer->isActive());
    QCOMPARE(dialog.send_timer->interval(), 1000);
    QVERIFY(!dialog.btn_refresh->isEnabled());
    QVERIFY(!dialog.table->cellWidget(0, 5)->isEnabled());
    dialog.send_all(); // a second start while running changes nothing
    QCOMPARE(d.shell->opened.size(), 1);

    dialog.send_timer->stop();
    dialog.send_next(); // the tick: row 1 is opened
    QCOMPARE(
        QUrlQuery(d.shell->opened.last()).queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded),
        QStringLiteral("Sayın Velimiz, Selvor Diveverov sistemine göre öğrencimiz Ayşe Kaya tarafından ödünç "
                       "alınan 'Tom & Jerry #2' adlı kitabın son teslim tarihi 2025-03-05 olarak "
                       "görünmektedir. Kitabı kütüphaneye iade etmenizi rica ederiz."));
    dialog.send_timer->stop();
    dialog.send_next(); // row 2 has no number: skipped, and the run ends
    QCOMPARE(dialog.table->item(2, 4)->text(), QStringLiteral("Tel Yok - Atlandı"));
    QVERIFY(!dialog.sending());
    QVERIFY(dialog.btn_refresh->isEnabled());
    QCOMPARE(d.shell->phones(), (QStringList{"905551112233", "905551112233"}));
    QTRY_COMPARE(dialog.table->item(0, 4)->text(), QStringLiteral("Yönlendirildi"));
    QCOMPARE(dialog.table->item(0, 4)->foreground().color(), QColor(Qt::darkGreen));
    QVERIFY(d.fixture.prompter->shown.isEmpty()); // a run never asks for a number

    dialog.btn_send_all->click(); // a run can be stopped from its own button
    dialog.btn_send_all->click();
    QVERIFY(!dialog.sending());
    QVERIFY(!dialog.send_timer->isActive());
}

// The browser's opener failed: the row says so in red and never turns green.
void TestParentReminders::a_link_nothing_took_is_not_marked_sent() {
    Reminders d;
    const FakeOpener opener(4);
    platform::set_desktop_shell(opener.shell);
    const ScopedAnnouncer announcer;
    WhatsAppDialog dialog(*d.fixture.db);
    qobject_cast<QPushButton*>(dialog.table->cellWidget(0, 5))->click();
    QTRY_COMPARE(dialog.table->item(0, 4)->text(), QStringLiteral("Açılamadı"));
    // The row's state changes away from the focus: it is spoken too.
    QCOMPARE(announcer.recorder->texts(),
             QStringList{QStringLiteral("Ayşe Kaya (10/A) için Çalıkuşu hatırlatması: Açılamadı.")});
    QCOMPARE(announcer.recorder->announced.first().first, dialog.table);
    QCOMPARE(dialog.table->item(0, 4)->foreground().color(), QColor(Qt::red));
    QTRY_COMPARE(opener.shell->running_openers(), 0);
    QCOMPARE(dialog.table->item(1, 4)->text(), QStringLiteral("Bekliyor"));
}

// A screen reader hears whose reminder each row's button sends, and the row itself sends it:
// the buttons are no Tab stops of their own.
void TestParentReminders::each_row_names_and_sends_its_own_reminder() {
    Reminders d;
    const ScopedAnnouncer announcer;
    WhatsAppDialog dialog(*d.fixture.db);
    QAccessibleTableInterface* cells = QAccessible::queryAccessibleInterface(dialog.table)->tableInterface();
    const QStringList names{"Ayşe Kaya (10/A) için Çalıkuşu hatırlatmasını gönder",
                            "Ayşe Kaya (10/A) için Tom & Jerry #2 hatırlatmasını gönder",
                            "Ali Yılmaz (9/B) için Nutuk hatırlatmasını gönder"};
    for (int r = 0; r < names.size(); ++r) {
        QWidget* button = dialog.table->cellWidget(r, 5);
        QCOMPARE(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name), names[r]);
        QCOMPARE(cells->cellAt(r, 5)->text(QAccessible::Name), names[r]);
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    }
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    dialog.table->setFocus();
    dialog.table->setCurrentCell(1, 0);
    QTest::keyClick(dialog.table, Qt::Key_Return);
    QCOMPARE(d.shell->opened.size(), 1);
    QVERIFY(QUrlQuery(d.shell->opened.last())
                .queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded)
                .contains(QStringLiteral("'Tom & Jerry #2'")));
    QTRY_COMPARE_WITH_TIMEOUT(dialog.table->item(1, 4)->text(), QStringLiteral("Yönlendirildi"), patience_ms);
    QCOMPARE(
        announcer.recorder->texts(),
        QStringList{QStringLiteral("Ayşe Kaya (10/A) için Tom & Jerry #2 hatırlatması: Yönlendirildi.")});
    QCOMPARE(dialog.table->item(0, 4)->text(), QStringLiteral("Bekliyor"));
    // Space does the same; a row held by a running send presses nothing.
    dialog.table->setCurrentCell(0, 2);
    QTest::keyClick(dialog.table, Qt::Key_Space);
    QCOMPARE(d.shell->opened.size(), 2);
    dialog.send_all();
    const qsizetype during_run = d.shell->opened.size();
    dialog.table->setCurrentCell(1, 0);
    QTest::keyClick(dialog.table, Qt::Key_Return);
    QCOMPARE(d.shell->opened.size(), during_run);
}

void TestParentReminders::missing_number_is_asked_and_stored_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("phone");
    QTest::newRow("blank is a cancel") << "   "
                                       << "";
    QTest::newRow("other digits") << QString::fromUtf8(" ０５３２ ９９９ ８８ ７７ ") << "905329998877";
}

void TestParentReminders::missing_number_is_asked_and_stored() {
    QFETCH(QString, answer);
    QFETCH(QString, phone);
    Reminders d;
    WhatsAppDialog dialog(*d.fixture.db);
    d.fixture.prompter->on_dialog = [answer](QDialog& ask) {
        static_cast<QInputDialog&>(ask).setTextValue(answer);
        return int(QDialog::Accepted);
    };
    qobject_cast<QPushButton*>(dialog.table->cellWidget(2, 5))->click();
    QCOMPARE(d.fixture.prompter->shown.last().title, QStringLiteral("Telefon Eksik"));
    QCOMPARE(d.shell->phones(), phone.isEmpty() ? QStringList() : QStringList{phone});
    QCOMPARE(query(*d.fixture.db, QStringLiteral("SELECT veli_telefon FROM Ogrenciler WHERE ogrenci_id = 2")),
             QStringList{phone.isEmpty() ? QStringLiteral("<null>") : answer.trimmed()});
    QTRY_COMPARE(dialog.table->item(2, 4)->text(),
                 phone.isEmpty() ? QStringLiteral("Bekliyor") : QStringLiteral("Yönlendirildi"));
}

QTEST_MAIN(TestParentReminders)
#include "tst_parent_reminders.moc"
