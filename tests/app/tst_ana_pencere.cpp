/*
 * Builds the real main window over a test database and checks it from the outside: first start,
 * menu rows, focus, screen reader view, settings, role switches and closing. Most tests make a
 * WindowFixture, put settings into its database and answers into its scripted prompter, and then
 * call build(); that order matters because the window reads settings and can ask for a password
 * while it is being constructed. Dialogs are answered by the lambda in on_dialog and questions
 * from the answers list, and the prompter's record is read afterwards. The role sits in
 * yetki_seviyesi and reaches rows and buttons when ui_kisitlamalarini_uygula() runs, so tests that
 * set it by hand call both.
 */
#include "app/admin/admin_login_dialog.h"
#include "app/admin/sifre_belirle_dialog.h"
#include "app/settings/yardim_dialog.h"
#include "app/shell/key_notice.h"
#include "app/shell/menu_rows.h"
#include "app/shell/safe_focus.h"
#include "core/clock.h"
#include "core/output.h"
#include "db/database_manager.h"
#include "pages/books_tab.h"
#include "pages/bulk_ops_tab.h"
#include "pages/charts_page.h"
#include "pages/dashboard_tab.h"
#include "pages/leaderboard_tab.h"
#include "pages/loans_tab.h"
#include "pages/reports_tab.h"
#include "pages/students_tab.h"
#include "platform/data_folders.h"
#include "platform/key_source.h"
#include "support/patience.h"
#include "support/raw_sql.h"
#include "support/scoped_variable.h"
#include "window_fixture.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

// Qt Test runs the private slots in the order they are declared. A slot ending in _data is no test
// of its own: it fills the table for the slot it is named after, which then runs once per row. No
// test leaves a window or database behind for the next, so one can be run alone.
class TestAnaPencere : public QObject {
    Q_OBJECT

private slots:
    void first_run_password_dialog_data();
    void first_run_password_dialog();
    void first_start_tells_where_the_new_key_is();
    void help_tells_where_the_key_is();
    void unreadable_settings_never_offer_the_first_password_dialog();
    void unreadable_closed_days_still_open_the_window();
    void shell_after_construction();
    void menu_rows_show_their_pages_data();
    void menu_rows_show_their_pages();
    void menu_rows_hidden_per_role_data();
    void menu_rows_hidden_per_role();
    void no_field_moves_its_caret_as_it_first_takes_the_focus();
    void the_window_never_comes_back_focused_on_itself();
    void screen_readers_see_the_shown_menu_rows_data();
    void screen_readers_see_the_shown_menu_rows();
    void settings_loader_data();
    void settings_loader();
    void duty_and_administrator_modes();
    void cancelled_role_switches_change_nothing();
    void coloured_buttons_look_disabled();
    void close_question_data();
    void close_question();
};

// Tells a missing setting from an empty one. QString() is null and stands for no row, while ""
// becomes an empty but non-null text that is really stored; the dialog is expected for the missing
// row alone.
void TestAnaPencere::first_run_password_dialog_data() {
    QTest::addColumn<QString>("stored"); // null: no row for the key
    QTest::addColumn<bool>("opens");
    QTest::newRow("no password yet") << QString() << true;
    QTest::newRow("empty text stored") << "" << false;
    QTest::newRow("digest stored") << admin_password::digest(QStringLiteral("abcd")) << false;
}

void TestAnaPencere::first_run_password_dialog() {
    QFETCH(QString, stored);
    QFETCH(bool, opens);
    // With false the fixture starts without an administrator password; with true it holds the
    // digest of "abcd", as a later test reads back.
    test::WindowFixture f(false);
    if (!stored.isNull())
        f.db->set_ayar(QStringLiteral("admin_sifre"), stored);
    // Starts as true so that the check below fails if the lambda never ran: a dialog that did not
    // open cannot pass as one that opened before the window was shown.
    bool window_visible_meanwhile = true;
    // Stands in for the dialog's modal loop: it types the same password twice, saves, and hands
    // back the result the dialog set itself. The cast to a reference throws if some other dialog
    // turns up here.
    f.prompter->on_dialog = [&](QDialog& dialog) {
        window_visible_meanwhile = dialog.parentWidget()->isVisible();
        auto& first = dynamic_cast<SifreBelirleDialog&>(dialog);
        first.txt_sifre->setText(QStringLiteral("yeni1"));
        first.txt_tekrar->setText(QStringLiteral("yeni1"));
        first.kaydet();
        return first.result();
    };
    AnaPencere& w = f.build();

    // The titles recorded during construction tell whether the dialog was offered, so the rows
    // that expect none are checked as strictly as the one that does.
    const bool opened = f.prompter->titles().contains(QStringLiteral("Yönetici Şifresi Belirleme - ZORUNLU"));
    QCOMPARE(opened, opens);
    if (opens) {
        QVERIFY(!window_visible_meanwhile);
        QCOMPARE(f.db->get_ayar(QStringLiteral("admin_sifre")).toString(),
                 admin_password::digest(QStringLiteral("yeni1")));
    }
    // Choosing the first password does not log anyone in: the window begins in duty mode in all
    // three rows.
    QCOMPARE(w.yetki_seviyesi, QStringLiteral("NOBETCI"));
}

// The start that makes the database key says, after the password step, where its file is and
// to keep a copy; the next start, reading that file, says nothing.
void TestAnaPencere::first_start_tells_where_the_new_key_is() {
    // A key given through the environment would make the key file unnecessary, and with it the
    // notice this test waits for.
    const test::ScopedVariable no_key_variable(platform::InstalledKeySource::env_variable, QString());
    QTemporaryDir dir;
    const QString key_file = dir.filePath(QStringLiteral("config/Selvor_Revevariz/veritabani.key"));
    const auto prompter = std::make_shared<test::ScriptedPrompter>();
    const ScopedPrompter scoped(prompter);
    // Puts a recorder in place of the tone player for both starts, so that no real sound device is
    // needed.
    const test::ScopedTonePlayer tones;
    // Rejecting the password dialog leaves the password missing, so it comes up again at the
    // second start. That makes the second list of titles meaningful: the start did ask something,
    // yet gave no notice about the key.
    prompter->on_dialog = [](QDialog&) {
        return int(QDialog::Rejected);
    }; // no password set yet
    QList<QStringList> titles;
    // Both passes use the same folder. The database and window of the first pass are destroyed at
    // the end of its block, so the second opens the files the first one made, as a restarted
    // program would.
    for (int start = 0; start < 2; ++start) {
        DatabaseManager db(dir.filePath(QStringLiteral("selvor.db")),
                           dir.filePath(QStringLiteral("yedekler")),
                           std::make_shared<platform::InstalledKeySource>(key_file));
        prompter->shown.clear();
        AnaPencere w(db);
        // This is the window's single-shot timer of three seconds; stopped, it cannot fire while
        // the test goes on.
        w.guncelleme_zamanlayicisi->stop();
        titles << prompter->titles();
        // The key notice comes after the password dialog, so it is the last thing shown. The path
        // is compared in absolute form, as the notice gives it.
        if (start == 0)
            QCOMPARE(prompter->shown.last().text, key_notice::text(QFileInfo(key_file).absoluteFilePath()));
    }
    const QString password = QStringLiteral("Yönetici Şifresi Belirleme - ZORUNLU");
    QCOMPARE(titles, (QList<QStringList>{{password, QStringLiteral("Veritabanı Anahtarı")}, {password}}));
    // The wording is checked with a fixed path as well, apart from the temporary folder used
    // above.
    const QString text =
        key_notice::text(QStringLiteral("/home/okul/.config/Selvor_Revevariz/veritabani.key"));
    // The notice writes the path with the platform's own separators, so the expected text is
    // converted too; on Windows the slashes become backslashes.
    QVERIFY(text.contains(
        QDir::toNativeSeparators(QStringLiteral("/home/okul/.config/Selvor_Revevariz/veritabani.key"))));
    QVERIFY(text.contains(QStringLiteral("güvenli bir yerde saklayın")));
}

// The help the program ships says the same as the first start's notice.
void TestAnaPencere::help_tells_where_the_key_is() {
    // Points the dialog at the resources that ship with the program; the variable gets its earlier
    // value back when the guard goes.
    const test::ScopedVariable folder(platform::resources_env_variable, QStringLiteral(SHIPPED_RESOURCES));
    YardimDialog dialog;
    const QString help = dialog.text_area->toPlainText();
    // The parts are narrow UTF-8 literals so that QVERIFY2 can print the missing one as it stands;
    // they are decoded just for the search.
    for (const char* part : {"Veritabanı Anahtarı", "veritabani.key", "Selvor_Revevariz",
                             "veritabanı ve yedeklerin hiçbiri açılamaz", "güvenli bir yerde saklayın"})
        QVERIFY2(help.contains(QString::fromUtf8(part)), part);
}

void TestAnaPencere::unreadable_settings_never_offer_the_first_password_dialog() {
    test::WindowFixture f(true);
    // Every read of the settings table is refused, so the stored password cannot be seen.
    sqlite3_set_authorizer(
        test::raw_conn(*f.db).handle(),
        [](void*, int action, const char* table, const char*, const char*, const char*) {
            // SQLite asks the authorizer while it prepares a statement, and SQLITE_DENY makes the
            // preparation fail with an error. The window therefore meets a failed read, not an
            // empty result, and must not take it for "no password yet".
            return action == SQLITE_READ && table && qstrcmp(table, "SistemAyarlari") == 0 ? SQLITE_DENY
                                                                                           : SQLITE_OK;
        },
        nullptr);
    core::OutputCapture output;
    f.build();
    // The refusal has to be lifted before the stored password is read back below, or that read
    // would fail as well.
    sqlite3_set_authorizer(test::raw_conn(*f.db).handle(), nullptr, nullptr);
    QVERIFY(!f.prompter->titles().contains(QStringLiteral("Yönetici Şifresi Belirleme - ZORUNLU")));
    QCOMPARE(f.db->get_ayar(QStringLiteral("admin_sifre")).toString(),
             admin_password::digest(QStringLiteral("abcd")));
    // Several reads may be refused while the window is built, so the number of logged lines is a
    // lower bound.
    QVERIFY(output.logged().filter(QStringLiteral("Sessiz hata yoksayildi: ")).size() >= 1);
}

void TestAnaPencere::unreadable_closed_days_still_open_the_window() {
    test::WindowFixture f(true);
    // February has no 31st day. Settings are stored as plain text, so such a value gets into the
    // table and is found wrong when the window reads it.
    f.db->set_ayar(QStringLiteral("ceza_tatiller"), QStringLiteral("31.02.2024"));
    core::OutputCapture output;
    AnaPencere& w = f.build();
    // A due date must still be offered although the list of closed days could not be used.
    QVERIFY(w.son_tarih_giris->date().isValid());
    QVERIFY(output.logged().contains(QStringLiteral("Sessiz hata yoksayildi: Geçersiz tarih: 31.02.2024")));
}

void TestAnaPencere::shell_after_construction() {
    test::WindowFixture f;
    f.prompter->on_dialog = [](QDialog&) {
        return int(QDialog::Rejected);
    };
    AnaPencere& w = f.build();

    // The fixture's default comes with a password stored, so construction has nothing to ask or
    // tell.
    QVERIFY(f.prompter->shown.isEmpty());
    QVERIFY(!w.isVisible());
    QCOMPARE(w.windowTitle(), QStringLiteral("SELVOR - Diveverov Yönetim Sistemi v1.6.0"));
    QCOMPARE(w.size(), QSize(1280, 720));
    QVERIFY(w.service_loan && w.service_book && w.service_student);

    QStringList rows;
    for (int i = 0; i < w.menu_list->count(); ++i)
        rows << w.menu_list->item(i)->text();
    // Row numbers are used as plain integers throughout these tests, so the order here is part of
    // what they rely on: 5 and 7 are the rows kept for the administrator and 6 is the one without
    // a page.
    const QStringList menu{
        "🏠 Anasayfa (Dashboard)",  "📚 Kitap İşlemleri",  "👥 Öğrenci İşlemleri", "🔄 Ödünç / İade",
        "📊 İstatistik Metrikleri", "📥 Toplu İşlemler",   "💬 WhatsApp",          "⚙️ Ayarlar",
        "🏆 Liderlik Tablosu",      "📈 Grafiksel Analiz",
    };
    QCOMPARE(rows, menu);
    QCOMPARE(w.menu_list->currentRow(), 0);

    // Ten rows lead to nine pages. The WhatsApp row has no page of its own, so from row 7 on the
    // page index is one less than the row.
    const QList<QWidget*> pages{w.page_dashboard,     w.page_kitaplar,   w.page_ogrenciler,
                                w.page_odunc,         w.page_istatistik, w.page_toplu,
                                w.page_ayarlar_dummy, w.page_liderlik,   w.page_grafik};
    QCOMPARE(w.content_area->count(), 9);
    for (int i = 0; i < pages.size(); ++i)
        QCOMPARE(w.content_area->widget(i), pages[i]);
    // Two names for one widget: code that uses either must reach the same stack of pages.
    QCOMPARE(w.sekme_yapisi, w.content_area);
    QCOMPARE(w.content_area->currentIndex(), 0);
    QCOMPARE(w.page_kitaplar->main, static_cast<PageHost*>(&w));
    QCOMPARE(w.page_grafik->main, static_cast<PageHost*>(&w));
    QVERIFY(w.page_ayarlar_dummy->findChild<QPushButton*>()->text() == QStringLiteral("Ayarlar Menüsünü Aç"));

    QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("SELVOR Pelmar v1.6.0 Hazır"));
    QCOMPARE(f.status_timeout(), 5000);
    QCOMPARE(w.statusBar()->styleSheet(), QStringLiteral("font-size: 14px; padding: 5px;"));

    // This label exists for screen readers. It is one pixel in size, takes neither focus nor mouse
    // clicks, and so stays out of a sighted user's way while its text can still be read out.
    QLabel* live = w._erisebilir_anons_label;
    QCOMPARE(live->objectName(), QStringLiteral("erisebilirAnonsLabel"));
    QCOMPARE(live->geometry(), QRect(0, 0, 1, 1));
    QCOMPARE(live->focusPolicy(), Qt::NoFocus);
    QVERIFY(live->testAttribute(Qt::WA_TransparentForMouseEvents));
    // isHidden() asks about the label itself. isVisible() would be false here in any case, because
    // the window has not been shown.
    QVERIFY(!live->isHidden());
    QCOMPARE(live->accessibleDescription(), QStringLiteral("Ekran okuyucu canlı bildirim alanı"));

    QCOMPARE(w.btn_admin_login->text(), QStringLiteral("🔒 Yönetici Girişi"));
    QVERIFY(w.menu_list->item(5)->isHidden());
    QVERIFY(w.menu_list->item(7)->isHidden());
    QVERIFY(w.guncelleme_zamanlayicisi->isSingleShot());
    QCOMPARE(w.guncelleme_zamanlayicisi->interval(), 3000);
}

void TestAnaPencere::menu_rows_show_their_pages_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("page"); // -1: the page shown before stays
    // Up to row 5 the row and the page index are equal; the rows after it are listed one by one
    // because the page-less row 6 shifts them, as in 7 to 6.
    for (int row = 0; row <= 5; ++row)
        QTest::addRow("row %d", row) << row << row;
    QTest::newRow("row 6 reminders") << 6 << -1;
    QTest::newRow("row 7 settings") << 7 << 6;
    QTest::newRow("row 8 leaderboard") << 8 << 7;
    QTest::newRow("row 9 charts") << 9 << 8;
}

void TestAnaPencere::menu_rows_show_their_pages() {
    QFETCH(int, row);
    QFETCH(int, page);
    test::WindowFixture f;
    AnaPencere& w = f.build();
    // Gives the row without a page a known page to leave alone. Page 3 is chosen over the starting
    // page 0, so a wrong jump back to the start would show.
    w.menu_list->setCurrentRow(3);
    w.menu_list->setCurrentRow(row);
    QCOMPARE(w.content_area->currentIndex(), page < 0 ? 3 : page);
}

void TestAnaPencere::menu_rows_hidden_per_role_data() {
    QTest::addColumn<QStringList>("roles"); // set in turn after construction, each one applied
    QTest::addColumn<QList<int>>("hidden");
    QTest::newRow("duty mode at start") << QStringList{} << QList<int>{5, 7};
    QTest::newRow("administrator") << QStringList{"ADMIN"} << QList<int>{};
    // Going up and down again proves that the rows are hidden anew, not merely hidden once at
    // construction.
    QTest::newRow("duty mode again") << QStringList{"ADMIN", "NOBETCI"} << QList<int>{5, 7};
}

void TestAnaPencere::menu_rows_hidden_per_role() {
    QFETCH(QStringList, roles);
    QFETCH(QList<int>, hidden);
    test::WindowFixture f;
    AnaPencere& w = f.build();
    for (const QString& role : roles) {
        w.yetki_seviyesi = role;
        // Setting the role alone changes nothing on screen; this pass carries it over to the rows.
        w.ui_kisitlamalarini_uygula();
    }
    QList<int> hidden_rows;
    for (int row = 0; row < w.menu_list->count(); ++row)
        if (w.menu_list->item(row)->isHidden())
            hidden_rows << row;
    QCOMPARE(hidden_rows, hidden);
}

// A field that moves its caret as it takes the focus is taken silently by Orca, which hears of the
// caret before the focus: no field of a page moves it on its first Tab.
void TestAnaPencere::no_field_moves_its_caret_as_it_first_takes_the_focus() {
    test::WindowFixture f;
    AnaPencere& w = f.build();
    w.show();
    // Keyboard focus is given to widgets of the active window, so the fields below could not take
    // it before this.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // A plain empty field has one caret position and could not show a move, so the loan page's
    // field is given a text.
    w.odunc_kitap_id_giris->setText(QStringLiteral("SLV-000001"));
    QStringList moved;
    for (const int row : {1, 2, 3}) {
        w.menu_list->setCurrentRow(row);
        for (QLineEdit* field : w.content_area->currentWidget()->findChildren<QLineEdit*>()) {
            // A spin box's own text field is not what takes the focus: the spin box is.
            if (!field->isVisible() || !field->isEnabled() || field->hasFocus() ||
                qobject_cast<QAbstractSpinBox*>(field->parentWidget()))
                continue;
            // The spy is made after the page is shown and just before the focus is given, so it
            // counts what the focus causes and not earlier moves.
            QSignalSpy caret(field, &QLineEdit::cursorPositionChanged);
            field->setFocus(Qt::TabFocusReason);
            // Offending fields are gathered, by accessible name or else by placeholder, so that
            // one failing run names them together.
            if (!caret.isEmpty())
                moved << (field->accessibleName().isEmpty() ? field->placeholderText()
                                                            : field->accessibleName());
        }
    }
    QVERIFY2(moved.isEmpty(), qPrintable(moved.join(QStringLiteral(", "))));
}

// The window comes back while the control that had the keys cannot take them: the page on screen
// gets them, never the bare window.
void TestAnaPencere::the_window_never_comes_back_focused_on_itself() {
    test::WindowFixture f;
    AnaPencere& w = f.build();
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.menu_list->setCurrentRow(3);
    // A second top-level window takes the activation away, as another program's window would.
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
    w.setFocus(); // what the toolkit keeps when the control it remembered can take no focus
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // Focus is handed on while events are processed, so the comparison is repeated until it holds
    // or the patience runs out.
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), first_tab_stop(w.content_area->currentWidget()),
                              test::patience_ms);
    QVERIFY(w.content_area->currentWidget()->isAncestorOf(QApplication::focusWidget()));
}

void TestAnaPencere::screen_readers_see_the_shown_menu_rows_data() {
    QTest::addColumn<QStringList>("roles"); // set in turn after construction, each one applied
    QTest::addColumn<QStringList>("rows");
    // Written out by hand as the ten rows without the fifth and seventh, counted from 0, while the
    // administrator's list below is taken from menu_rows().
    const QStringList duty{"🏠 Anasayfa (Dashboard)", "📚 Kitap İşlemleri",       "👥 Öğrenci İşlemleri",
                           "🔄 Ödünç / İade",         "📊 İstatistik Metrikleri", "💬 WhatsApp",
                           "🏆 Liderlik Tablosu",     "📈 Grafiksel Analiz"};
    QStringList all;
    for (const MenuRow& row : menu_rows())
        all << row.text;
    QTest::newRow("duty mode at start") << QStringList{} << duty;
    QTest::newRow("administrator") << QStringList{"ADMIN"} << all;
    QTest::newRow("duty mode again") << QStringList{"ADMIN", "NOBETCI"} << duty;
}

void TestAnaPencere::screen_readers_see_the_shown_menu_rows() {
    QFETCH(QStringList, roles);
    QFETCH(QStringList, rows);
    test::WindowFixture f;
    AnaPencere& w = f.build();
    for (const QString& role : roles) {
        w.yetki_seviyesi = role;
        w.ui_kisitlamalarini_uygula();
    }
    QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(w.menu_list);
    QVERIFY(menu);
    QCOMPARE(menu->role(), QAccessible::List);
    QCOMPARE(menu->text(QAccessible::Name), QStringLiteral("Ana Menü"));
    QStringList seen;
    // The tree must agree in both directions: child(index) gives a row whose parent is the menu
    // and whose position is that same index. Positions count the shown rows, so hidden ones leave
    // no gap.
    for (int index = 0; index < menu->childCount(); ++index) {
        QAccessibleInterface* row = menu->child(index);
        QVERIFY(row);
        QCOMPARE(row->role(), QAccessible::ListItem);
        QCOMPARE(row->parent(), menu);
        QCOMPARE(menu->indexOfChild(row), index);
        seen << row->text(QAccessible::Name);
    }
    QCOMPARE(seen, rows);
    // One past the last shown row there must be nothing. In duty mode that is index 8, which the
    // widget's own ten rows would still fill.
    QVERIFY(!menu->child(rows.size()));

    // The row on screen is the one readers are told is selected.
    const int shown_index = rows.indexOf(QStringLiteral("💬 WhatsApp"));
    // Row 6 of the widget is child 5 in duty mode, where hidden row 5 is skipped, and child 6 for
    // the administrator. A mix-up of the two numberings would mark the wrong row as selected.
    w.menu_list->setCurrentRow(6);
    QVERIFY(menu->child(shown_index)->state().selected);
    QVERIFY(!menu->child(0)->state().selected);
}

void TestAnaPencere::settings_loader_data() {
    QTest::addColumn<QString>("gun");
    QTest::addColumn<qint64>("expected_gun");
    QTest::addColumn<QString>("expected_prefix");
    QTest::addColumn<QString>("printed");
    // Blanks around the number are ignored, but the prefix keeps its leading blank as stored.
    QTest::newRow("whole number with blanks") << " 21 " << qint64(21) << " ktp"
                                              << "";
    // One unreadable value sends the prefix and the key back to their defaults too, although both
    // are fine. The 15 is the default number of days and not 15.5 cut short: the row with letters
    // gives the same.
    QTest::newRow("decimal fraction resets all three") << "15.5" << qint64(15) << "SLV"
                                                       << "Ayarlar yüklenirken hata: ";
    QTest::newRow("letters") << "on" << qint64(15) << "SLV"
                             << "Ayarlar yüklenirken hata: ";
}

void TestAnaPencere::settings_loader() {
    QFETCH(QString, gun);
    QFETCH(qint64, expected_gun);
    QFETCH(QString, expected_prefix);
    QFETCH(QString, printed);
    test::WindowFixture f;
    f.db->set_ayar(QStringLiteral("odunc_gun_sayisi"), gun);
    f.db->set_ayar(QStringLiteral("demirbas_on_eki"), QStringLiteral(" ktp"));
    f.db->set_ayar(QStringLiteral("google_books_api_key"), QStringLiteral("anahtar"));
    // The capture has to start before build(), as the message is printed while the window is
    // constructed.
    core::OutputCapture output;
    AnaPencere& w = f.build();

    QCOMPARE(w.varsayilan_odunc_gunu, expected_gun);
    QCOMPARE(w.demirbas_on_eki, expected_prefix);
    QCOMPARE(w.google_books_api_key, printed.isEmpty() ? QStringLiteral("anahtar") : QString());
    // value(0) gives an empty text when nothing was printed, so a missing message fails the
    // comparison instead of reading past the end of the list.
    if (printed.isEmpty())
        QVERIFY(output.printed().isEmpty());
    else
        QVERIFY(output.printed().value(0).startsWith(printed));
}

namespace {

// Publishes the four restricted buttons, as the book and student pages do.
void publish_restricted_buttons(AnaPencere& w) {
    // The window holds these buttons through guarded pointers, so they can be swapped for fresh
    // ones, which the books page owns and deletes. New buttons start enabled, so a disabled state
    // seen later comes from the restriction pass.
    for (QPointer<QPushButton>* button :
         {&w.kitap_sil_buton, &w.kitap_kayip_buton, &w.kitap_kaydet_buton, &w.ogr_kaydet_buton})
        *button = new QPushButton(w.page_kitaplar);
}

// Enabled state of delete, lost, book save and student save, in that order.
QList<bool> restricted_state(AnaPencere& w) {
    return {w.kitap_sil_buton->isEnabled(), w.kitap_kayip_buton->isEnabled(),
            w.kitap_kaydet_buton->isEnabled(), w.ogr_kaydet_buton->isEnabled()};
}

// Types the password and runs the dialog's own check. A dialog's result stays at rejected until it
// is accepted, so a wrong password needs no separate handling here.
int login_with(QDialog& dialog, const QString& password) {
    auto& login = dynamic_cast<AdminLoginDialog&>(dialog);
    login.txt_sifre->setText(password);
    login.kontrol_et();
    return login.result();
}

} // namespace

void TestAnaPencere::duty_and_administrator_modes() {
    test::WindowFixture f;
    AnaPencere& w = f.build();
    publish_restricted_buttons(w);
    w.ui_kisitlamalarini_uygula();
    QCOMPARE(restricted_state(w), (QList<bool>{false, false, false, false}));

    f.prompter->on_dialog = [](QDialog& dialog) {
        return login_with(dialog, QStringLiteral("abcd"));
    };
    QTest::mouseClick(w.btn_admin_login, Qt::LeftButton);
    QCOMPARE(w.yetki_seviyesi, QStringLiteral("ADMIN"));
    QCOMPARE(f.prompter->shown.last().title, QStringLiteral("Giriş Başarılı"));
    QCOMPARE(f.prompter->shown.last().text,
             QStringLiteral("Yönetici modu aktif edildi.\nTüm kısıtlamalar kaldırıldı."));
    QCOMPARE(w.btn_admin_login->text(), QStringLiteral("🔓 Yönetici Çıkışı"));
    QVERIFY(w.btn_admin_login->styleSheet().contains(QStringLiteral("color: #2ecc71")));
    QVERIFY(!w.menu_list->item(5)->isHidden());
    QVERIFY(!w.menu_list->item(7)->isHidden());
    // Being administrator is not enough for delete and lost: they also need a book loaded, and
    // none is yet.
    QCOMPARE(restricted_state(w), (QList<bool>{false, false, true, true}));

    // A loaded copy (an empty id counts) enables delete and lost at the next pass.
    w.secili_kitap_id = QString();
    w.ui_kisitlamalarini_uygula();
    w.ui_kisitlamalarini_uygula();
    QCOMPARE(restricted_state(w), (QList<bool>{true, true, true, true}));

    // Leaving keeps the page on screen and hides its row.
    w.menu_list->setCurrentRow(7);
    f.prompter->answers = {QMessageBox::Yes};
    QTest::mouseClick(w.btn_admin_login, Qt::LeftButton);
    const auto question = f.prompter->shown.last();
    QCOMPARE(question.title, QStringLiteral("Çıkış"));
    QCOMPARE(question.text, QStringLiteral("Yönetici modundan çıkmak istiyor musunuz?"));
    // No default button is named for this question, unlike the closing question, which names No.
    QCOMPARE(question.default_button, QMessageBox::NoButton);
    QCOMPARE(w.yetki_seviyesi, QStringLiteral("NOBETCI"));
    QCOMPARE(w.btn_admin_login->text(), QStringLiteral("🔒 Yönetici Girişi"));
    QCOMPARE(restricted_state(w), (QList<bool>{false, false, false, false}));
    QVERIFY(w.menu_list->item(5)->isHidden() && w.menu_list->item(7)->isHidden());
    // Page 6 belongs to the settings row, number 7, that has just been hidden.
    QCOMPARE(w.content_area->currentIndex(), 6);
}

void TestAnaPencere::cancelled_role_switches_change_nothing() {
    test::WindowFixture f;
    AnaPencere& w = f.build();
    f.prompter->on_dialog = [](QDialog& dialog) {
        return login_with(dialog, QStringLiteral("yanlis"));
    };
    w.toggle_admin_mode();
    QCOMPARE(w.yetki_seviyesi, QStringLiteral("NOBETCI"));
    // The second title is the message about the wrong password, so the attempt ended there and no
    // success was announced.
    QCOMPARE(f.prompter->titles(), (QStringList{"Yönetici Girişi", "Hatalı Şifre"}));

    f.prompter->on_dialog = [](QDialog& dialog) {
        return login_with(dialog, QStringLiteral("abcd"));
    };
    w.toggle_admin_mode();
    // The record of the login is dropped so that the count below covers the refused exit alone:
    // one question and nothing after it.
    f.prompter->shown.clear();
    f.prompter->answers = {QMessageBox::No};
    w.toggle_admin_mode();
    QCOMPARE(w.yetki_seviyesi, QStringLiteral("ADMIN"));
    QCOMPARE(f.prompter->shown.size(), 1);
    QCOMPARE(w.btn_admin_login->text(), QStringLiteral("🔓 Yönetici Çıkışı"));
    QVERIFY(!w.menu_list->item(5)->isHidden());
}

void TestAnaPencere::coloured_buttons_look_disabled() {
    test::WindowFixture f;
    AnaPencere& w = f.build();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    for (QPushButton* button :
         {w.odunc_ver_buton.data(), w.iade_al_buton.data(), w.kayip_bildir_buton.data(),
          w.ogr_kitap_uzat_buton.data(), w.ogr_kaydet_buton.data(), w.ogr_affet_buton.data(),
          w.ogr_disiplin_sicil_buton.data(), w.ogr_anonim_buton.data(), w.kitap_kaydet_buton.data(),
          w.kitap_sil_buton.data(), w.kitap_kayip_buton.data()}) {
        // The button as the librarian sees it: on its page, laid out at the window's size.
        for (int page = 0; page < w.content_area->count(); ++page)
            if (w.content_area->widget(page)->isAncestorOf(button))
                w.content_area->setCurrentIndex(page);
        // Lets the page switch and its layout take effect, so the button is grabbed at its final
        // size.
        QCoreApplication::processEvents();
        // Some of these buttons are disabled in duty mode, so each is switched on by hand to get a
        // true picture of its enabled look.
        button->setEnabled(true);
        const QImage enabled = button->grab().toImage();
        button->setEnabled(false);
        const QImage disabled = button->grab().toImage();
        QVERIFY2(disabled != enabled, qPrintable(button->text()));
        // Beside the label, inside the padding: a grey, not the button's colour.
        const QColor background = disabled.pixelColor(4, disabled.height() / 2);
        // Saturation runs from 0 for a pure grey to 255 for a full colour, so below 40 leaves room
        // for a slight tint but not for a coloured button.
        QVERIFY2(background.hsvSaturation() < 40, qPrintable(button->text() + u' ' + background.name()));
    }
}

void TestAnaPencere::close_question_data() {
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("backup_folder_is_a_file");
    QTest::addColumn<bool>("update_closing");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("yes backs up") << QMessageBox::Yes << false << false << true << QStringList{"Çıkış"};
    QTest::newRow("no stays open") << QMessageBox::No << false << false << false << QStringList{"Çıkış"};
    QTest::newRow("failed backup closes anyway")
        << QMessageBox::Yes << true << false << true << QStringList{"Çıkış", "Yedekleme Hatası"};
    // The answer here would be No, yet the window closes: proof that the question was skipped and
    // not merely answered.
    QTest::newRow("installer started: no question")
        << QMessageBox::No << false << true << true << QStringList{};
}

void TestAnaPencere::close_question() {
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, backup_folder_is_a_file);
    QFETCH(bool, update_closing);
    QFETCH(bool, closes);
    QFETCH(QStringList, titles);
    // The backup's name carries the time, so the clock is held at 2026-03-01 10:20:30 and the name
    // expected below can be written out in full.
    core::ScopedClock clock(
        std::make_shared<core::FixedClock>(QDateTime(QDate(2026, 3, 1), QTime(10, 20, 30))));
    test::WindowFixture f;
    AnaPencere& w = f.build();
    if (backup_folder_is_a_file) {
        // A plain file under the folder's name keeps the backup from being written there, which
        // forces the failure without touching permissions.
        QFile blocker(f.db->backup_dir);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    w._guncelleme_kapanisi = update_closing;
    f.prompter->answers = {answer};
    core::OutputCapture output;

    // close() answers whether the window accepted being closed, so a "No" must come back as false.
    QCOMPARE(w.close(), closes);
    QCOMPARE(f.prompter->titles(), titles);
    if (!titles.isEmpty()) {
        QCOMPARE(f.prompter->shown.first().text,
                 QStringLiteral(
                     "Programdan çıkmak istediğinize emin misiniz?\nÇıkarken veritabanı yedeklenecektir."));
        // With No as the default, a stray Enter keeps the program open.
        QCOMPARE(f.prompter->shown.first().default_button, QMessageBox::No);
    }
    if (titles.contains(QStringLiteral("Yedekleme Hatası")))
        QCOMPARE(f.prompter->shown.last().text, QStringLiteral("Veritabanı yedeklenirken bir hata oluştu."));
    const QString backup =
        QDir(f.db->backup_dir).filePath(QStringLiteral("selvor.db_2026-03-01_10-20-30.backup"));
    // The file must exist in just one of the four rows: a Yes, a usable folder and no installer
    // started.
    QCOMPARE(QFileInfo::exists(backup),
             answer == QMessageBox::Yes && !backup_folder_is_a_file && !update_closing);
    // A window that stays open still needs its database, so a setting is read to show that the
    // connection was not closed by the refused attempt.
    if (!closes)
        QCOMPARE(f.db->get_ayar(QStringLiteral("demirbas_on_eki")).toString(), QStringLiteral("SLV"));
}

// Makes a main() with a QApplication, which widgets need. The include after it is required because
// the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestAnaPencere)
#include "tst_ana_pencere.moc"
