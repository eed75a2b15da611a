/*
 * Tests the three administrator password dialogs (login, first password, change), the digest they
 * store and the filter that hides typed passwords from assistive technology. Each run gets its own
 * temporary database and scripted prompter. A test fills the dialog's fields, calls its confirm
 * method or presses Enter, then checks the box shown, the dialog result and the stored setting.
 * The filter test instead builds accessibility events by hand and passes them to the filter, which
 * forwards them to a recorder. That works only because the recorder is installed before the
 * filter, once for the whole run.
 */
#include "app/admin/admin_login_dialog.h"
#include "app/admin/sifre_belirle_dialog.h"
#include "app/admin/sifre_degistir_dialog.h"
#include "app/shell/password_text_filter.h"
#include "db/database_manager.h"
#include "scripted_prompter.h"
#include "services/admin_password.h"
#include "support/raw_sql.h"
#include "support/temp_database.h"

#include <QAccessible>
#include <QtTest>

namespace {

// The tests seed and read the setting directly under this name, so it has to be the one the
// dialogs use themselves.
const QString key = QStringLiteral("admin_sifre");

// Every text that reached assistive technology in a text event, removed and inserted.
QStringList delivered_texts;

// Qt's update handler is a plain function pointer that can carry no state, which is why the texts
// go to a file-level list. An update event adds the removed text first and the inserted text
// second; the comparison for plain fields depends on that order.
void record_text_event(QAccessibleEvent* event) {
    if (event->type() == QAccessible::TextInserted)
        delivered_texts << static_cast<QAccessibleTextInsertEvent*>(event)->textInserted();
    else if (event->type() == QAccessible::TextRemoved)
        delivered_texts << static_cast<QAccessibleTextRemoveEvent*>(event)->textRemoved();
    else if (event->type() == QAccessible::TextUpdated)
        delivered_texts << static_cast<QAccessibleTextUpdateEvent*>(event)->textRemoved()
                        << static_cast<QAccessibleTextUpdateEvent*>(event)->textInserted();
}

// Builds the dialog a data row names. Any kind other than "login" and "first" yields the change
// dialog, so a misspelt kind does not fail here. The caller owns the result, and db must outlive
// it.
std::unique_ptr<QDialog> make_dialog(const QString& kind, DatabaseManager& db) {
    if (kind == QStringLiteral("login"))
        return std::make_unique<AdminLoginDialog>(db);
    if (kind == QStringLiteral("first"))
        return std::make_unique<SifreBelirleDialog>(db);
    return std::make_unique<SifreDegistirDialog>(db);
}

// Gives the stored setting as text, with "<yok>" for a null value, so that a missing password can
// be told from any stored text in a plain string comparison.
QString stored(DatabaseManager& db) {
    const QVariant value = db.get_ayar(key);
    return value.isNull() ? QStringLiteral("<yok>") : value.toString();
}

} // namespace

// QtTest runs the private slots as tests and feeds each one the rows of its _data slot. init() and
// cleanup() run around every row, not just every test, so no row sees the database or boxes of
// another.
class TestPasswordDialogs : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Qt hands events to the installed handler only while assistive technology is active,
        // which it never is on a headless display: the filter is taken out again and given the
        // events a line edit raises, and passes them on to the recorder installed before it.
        QAccessible::installUpdateHandler(record_text_event);
        // Must come after the recorder is installed: the filter passes events on to the handler it
        // finds in place.
        install_password_text_filter();
        // installUpdateHandler returns the handler it replaces, which is how the test gets hold of
        // the filter. With a null handler left in place, Qt reports nothing by itself, and only
        // events passed in by hand are recorded.
        password_filter = QAccessible::installUpdateHandler(nullptr);
        // Getting the recorder back here would mean that the filter had never been installed.
        QVERIFY(password_filter && password_filter != record_text_event);
    }
    void init() {
        // A new prompter for each row starts with an empty list of boxes, which expect_box relies
        // on when it demands exactly one.
        prompter = std::make_shared<test::ScriptedPrompter>();
        scoped = std::make_unique<ScopedPrompter>(prompter);
        temp = std::make_unique<test::TempDatabase>();
        db = temp->open();
    }
    void cleanup() {
        // The database goes before the temporary one it was opened from, and the prompter's scope
        // ends last, after both.
        db.reset();
        temp.reset();
        scoped.reset();
    }

    void digest_is_lower_case_sha256_of_utf8();
    void first_password_data();
    void first_password();
    void login_data();
    void login();
    void change_data();
    void change();
    void failed_store_keeps_the_dialog_open();
    void layouts_and_titles();
    void dialogs_fit_their_contents_data();
    void dialogs_fit_their_contents();
    void enter_in_the_last_field_confirms_data();
    void enter_in_the_last_field_confirms();
    void typed_password_never_reaches_assistive_technology_data();
    void typed_password_never_reaches_assistive_technology();

private:
    // Checks that exactly one box was shown, and which. The size comes first because first() on an
    // empty list is invalid. A failing QCOMPARE returns only from this helper, so the calling test
    // runs on, though it is already marked as failed.
    void expect_box(const QString& kind, const QString& title, const QString& text) {
        QCOMPARE(prompter->shown.size(), 1);
        QCOMPARE(prompter->shown.first().kind, kind);
        QCOMPARE(prompter->shown.first().title, title);
        QCOMPARE(prompter->shown.first().text, text);
    }

    // Declared before db, so that members destroyed in reverse order also release the database
    // first.
    std::unique_ptr<test::TempDatabase> temp;
    std::unique_ptr<DatabaseManager> db;
    std::shared_ptr<test::ScriptedPrompter> prompter;
    std::unique_ptr<ScopedPrompter> scoped;
    // Set once in initTestCase() and called directly by the assistive technology test.
    QAccessible::UpdateHandler password_filter = nullptr;
};

void TestPasswordDialogs::digest_is_lower_case_sha256_of_utf8() {
    QCOMPARE(admin_password::digest(QStringLiteral("abcd")),
             QStringLiteral("88d4266fd4e6338d13b845fcf289579d209c897823b9217da3e161936f031589"));
    // SHA-256 gives 32 bytes, hence 64 hex digits whatever the length of the input.
    QCOMPARE(admin_password::digest(QStringLiteral("şifre")).size(), 64);
    QVERIFY(admin_password::digest_equals(
        admin_password::digest(QStringLiteral("abcd")),
        QStringLiteral("88d4266fd4e6338d13b845fcf289579d209c897823b9217da3e161936f031589")));
    // The comparison is case-sensitive: the same digest in capitals does not match. The login row
    // "digest in capitals" expects the same through the dialog.
    QVERIFY(!admin_password::digest_equals(
        admin_password::digest(QStringLiteral("abcd")),
        QStringLiteral("88D4266FD4E6338D13B845FCF289579D209C897823B9217DA3E161936F031589")));
}

void TestPasswordDialogs::first_password_data() {
    QTest::addColumn<QString>("sifre");
    QTest::addColumn<QString>("tekrar");
    QTest::addColumn<QString>("warning"); // empty: saved
    QTest::addColumn<QString>("saved_as");
    QTest::newRow("blanks around are dropped") << "  abcd "
                                               << "abcd"
                                               << ""
                                               << "abcd";
    // Exactly at the minimum of four characters, though these letters take eight bytes in UTF-8,
    // the encoding the digest is taken over.
    QTest::newRow("four Turkish letters") << "şğüı"
                                          << "şğüı"
                                          << ""
                                          << "şğüı";
    // "abc" is also too short, but the blank repeat is reported first.
    QTest::newRow("empty repeat before length") << "abc"
                                                << " "
                                                << "Şifre alanları boş bırakılamaz."
                                                << "";
    // Both faults are present, three characters and two different texts; the length is the one
    // reported.
    QTest::newRow("length before mismatch") << "abc"
                                            << "xyz"
                                            << "Şifre en az 4 karakter olmalıdır."
                                            << "";
    QTest::newRow("mismatch") << "abcd"
                              << "abce"
                              << "Şifreler uyuşmuyor."
                              << "";
}

void TestPasswordDialogs::first_password() {
    QFETCH(QString, sifre);
    QFETCH(QString, tekrar);
    QFETCH(QString, warning);
    QFETCH(QString, saved_as);
    SifreBelirleDialog dialog(*db);
    dialog.txt_sifre->setText(sifre);
    dialog.txt_tekrar->setText(tekrar);
    dialog.kaydet();

    if (warning.isEmpty()) {
        expect_box(QStringLiteral("information"), QStringLiteral("Başarılı"),
                   QStringLiteral("Yönetici şifreniz oluşturuldu.\nLütfen unutmayınız!"));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // The digest is of the trimmed text: "  abcd " is stored as the digest of "abcd".
        QCOMPARE(stored(*db), admin_password::digest(saved_as));
    } else {
        expect_box(QStringLiteral("warning"), QStringLiteral("Hata"), warning);
        // Rejected is also the result a QDialog starts with, so this shows that the dialog was not
        // accepted, not that it was closed.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        // The refused entry stays in the field just as it was typed, blanks included.
        QCOMPARE(dialog.txt_sifre->text(), sifre);
        QCOMPARE(stored(*db), QStringLiteral("<yok>"));
    }
}

void TestPasswordDialogs::login_data() {
    QTest::addColumn<QString>("stored_digest"); // null: no password stored
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("box_title");
    const QString abcd = admin_password::digest(QStringLiteral("abcd"));
    QTest::newRow("match with blanks") << abcd << "  abcd  " << true << "";
    QTest::newRow("wrong") << abcd << "abce" << false << "Hatalı Şifre";
    QTest::newRow("empty field") << abcd << "" << false << "Hatalı Şifre";
    QTest::newRow("digest in capitals") << abcd.toUpper() << "abcd" << false << "Hatalı Şifre";
    // QString() is null, unlike an empty text, so login() skips set_ayar and the database keeps no
    // password at all.
    QTest::newRow("none stored") << QString() << "abcd" << false << "Hata";
    QTest::newRow("empty text stored") << ""
                                       << "" << false << "Hata";
}

void TestPasswordDialogs::login() {
    QFETCH(QString, stored_digest);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QFETCH(QString, box_title);
    // Seeded before the dialog is built, so it does not matter whether the dialog reads the
    // setting on construction or on confirmation.
    if (!stored_digest.isNull())
        db->set_ayar(key, stored_digest);
    AdminLoginDialog dialog(*db);
    dialog.txt_sifre->setText(typed);
    dialog.kontrol_et();

    QCOMPARE(dialog.result(), int(accepted ? QDialog::Accepted : QDialog::Rejected));
    if (box_title.isEmpty())
        QVERIFY(prompter->shown.isEmpty());
    else if (box_title == QStringLiteral("Hata"))
        expect_box(QStringLiteral("critical"), box_title,
                   QStringLiteral("Yönetici şifresi bulunamadı. Lütfen programı yeniden başlatın."));
    else {
        expect_box(QStringLiteral("warning"), box_title, QStringLiteral("Girdiğiniz şifre yanlış."));
        // A wrong password is wiped from the field. The row "cleared after a wrong password"
        // further down covers the text event such a wipe raises.
        QVERIFY(dialog.txt_sifre->text().isEmpty());
        QVERIFY(!dialog.isHidden() || dialog.result() == QDialog::Rejected);
    }
}

void TestPasswordDialogs::change_data() {
    QTest::addColumn<bool>("password_stored");
    QTest::addColumn<QString>("eski");
    QTest::addColumn<QString>("yeni");
    QTest::addColumn<QString>("tekrar");
    QTest::addColumn<QString>("warning"); // empty: changed
    // Blanks are trimmed from the current password and from the repeat: " abcd " matches the
    // stored "abcd", and "yeni1 " matches "yeni1".
    QTest::newRow("changed") << true << " abcd "
                             << "yeni1"
                             << "yeni1 "
                             << "";
    // Changing to the password already in use is allowed and reported as a success.
    QTest::newRow("same as before") << true << "abcd"
                                    << "abcd"
                                    << "abcd"
                                    << "";
    // The new password and its repeat differ as well, but the current password is checked before
    // either of them.
    QTest::newRow("wrong current first") << true << "abce"
                                         << ""
                                         << "x"
                                         << "Mevcut şifreyi yanlış girdiniz.";
    // The new pair would pass on its own; without a stored password the change is still refused,
    // with the same message as for a wrong current one.
    QTest::newRow("none stored") << false << ""
                                 << "yeni1"
                                 << "yeni1"
                                 << "Mevcut şifreyi yanlış girdiniz.";
    // Three blanks are reported as blank, not as too short, so the blank check comes before the
    // length check.
    QTest::newRow("blank new") << true << "abcd"
                               << "   "
                               << "   "
                               << "Yeni şifre alanları boş olamaz.";
    QTest::newRow("three characters") << true << "abcd"
                                      << "abc"
                                      << "abc"
                                      << "Yeni şifre en az 4 karakter olmalı.";
    QTest::newRow("mismatch") << true << "abcd"
                              << "yeni1"
                              << "yeni2"
                              << "Yeni şifreler uyuşmuyor.";
}

void TestPasswordDialogs::change() {
    QFETCH(bool, password_stored);
    QFETCH(QString, eski);
    QFETCH(QString, yeni);
    QFETCH(QString, tekrar);
    QFETCH(QString, warning);
    if (password_stored)
        db->set_ayar(key, admin_password::digest(QStringLiteral("abcd")));
    // Taken before the dialog acts, so a refused change can be compared with it; in the row
    // without a password this is "<yok>".
    const QString before = stored(*db);
    SifreDegistirDialog dialog(*db);
    dialog.txt_eski->setText(eski);
    dialog.txt_yeni->setText(yeni);
    dialog.txt_tekrar->setText(tekrar);
    dialog.degistir();

    if (warning.isEmpty()) {
        expect_box(QStringLiteral("information"), QStringLiteral("Başarılı"),
                   QStringLiteral("Şifre başarıyla değiştirildi."));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(stored(*db), admin_password::digest(yeni.trimmed()));
    } else {
        expect_box(QStringLiteral("warning"), QStringLiteral("Hata"), warning);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(stored(*db), before);
    }
}

void TestPasswordDialogs::failed_store_keeps_the_dialog_open() {
    db->set_ayar(key, admin_password::digest(QStringLiteral("abcd")));
    // Makes every later insert into the settings table fail. It has to follow the set_ayar above,
    // which would otherwise fail too. The trigger fires on inserts, including INSERT OR REPLACE,
    // but a store written as a plain UPDATE would get past it.
    test::raw_conn(*db).execute(QStringLiteral("CREATE TRIGGER kilit BEFORE INSERT ON SistemAyarlari "
                                               "BEGIN SELECT RAISE(ABORT, 'kilitli'); END"));
    SifreDegistirDialog change(*db);
    change.txt_eski->setText(QStringLiteral("abcd"));
    change.txt_yeni->setText(QStringLiteral("yeni1"));
    change.txt_tekrar->setText(QStringLiteral("yeni1"));
    change.degistir();
    expect_box(QStringLiteral("critical"), QStringLiteral("Hata"), QStringLiteral("Kayıt hatası"));
    QCOMPARE(change.result(), int(QDialog::Rejected));
    QCOMPARE(stored(*db), admin_password::digest(QStringLiteral("abcd")));

    // expect_box wants exactly one box, so the one from the change dialog is dropped before the
    // second dialog is tried.
    prompter->shown.clear();
    SifreBelirleDialog first(*db);
    first.txt_sifre->setText(QStringLiteral("abcd"));
    first.txt_tekrar->setText(QStringLiteral("abcd"));
    first.kaydet();
    expect_box(QStringLiteral("critical"), QStringLiteral("Hata"), QStringLiteral("Kayıt hatası"));
    QCOMPARE(first.result(), int(QDialog::Rejected));
}

void TestPasswordDialogs::layouts_and_titles() {
    AdminLoginDialog login(*db);
    SifreBelirleDialog first(*db);
    SifreDegistirDialog change(*db);
    QCOMPARE(login.windowTitle(), QStringLiteral("Yönetici Girişi"));
    QCOMPARE(first.windowTitle(), QStringLiteral("Yönetici Şifresi Belirleme - ZORUNLU"));
    QVERIFY(!(first.windowFlags() & Qt::WindowCloseButtonHint));
    QCOMPARE(change.windowTitle(), QStringLiteral("Yönetici Şifresi Değiştir"));
    for (QLineEdit* field : {login.txt_sifre, first.txt_sifre, first.txt_tekrar, change.txt_eski,
                             change.txt_yeni, change.txt_tekrar})
        QCOMPARE(field->echoMode(), QLineEdit::Password);

    // Escape leaves the first-password dialog, as rejected.
    first.show();
    QTest::keyClick(&first, Qt::Key_Escape);
    QCOMPARE(first.result(), int(QDialog::Rejected));
    // The result alone would prove nothing, since a new dialog already has Rejected; being hidden
    // shows that Escape did close it.
    QVERIFY(first.isHidden());
}

void TestPasswordDialogs::dialogs_fit_their_contents_data() {
    QTest::addColumn<QString>("kind");
    // The smallest size the dialog may have, checked against both its actual and its minimum size.
    QTest::addColumn<QSize>("least");
    QTest::newRow("login") << "login" << QSize(400, 250);
    QTest::newRow("first password") << "first" << QSize(400, 300);
    QTest::newRow("change") << "change" << QSize(400, 350);
}

void TestPasswordDialogs::dialogs_fit_their_contents() {
    QFETCH(QString, kind);
    QFETCH(QSize, least);
    const std::unique_ptr<QDialog> dialog = make_dialog(kind, *db);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    // Read once the window is exposed, when style and layout have settled. The dialog must cover
    // this hint, or some of its contents would be cut off; on failure the message gives both
    // sizes, actual first.
    const QSize needed = dialog->sizeHint();
    QVERIFY2(dialog->width() >= needed.width() && dialog->height() >= needed.height(),
             qPrintable(QStringLiteral("%1x%2 < %3x%4")
                            .arg(dialog->width())
                            .arg(dialog->height())
                            .arg(needed.width())
                            .arg(needed.height())));
    QVERIFY(dialog->width() >= least.width() && dialog->height() >= least.height());
    // The minimum size has to hold the same floor, so that the user cannot shrink the dialog below
    // it.
    QVERIFY(dialog->minimumWidth() >= least.width() && dialog->minimumHeight() >= least.height());
}

void TestPasswordDialogs::enter_in_the_last_field_confirms_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("typed_last"); // the password, or the new one repeated
    QTest::newRow("login") << "login"
                           << "abcd";
    QTest::newRow("change") << "change"
                            << "yeni1";
}

void TestPasswordDialogs::enter_in_the_last_field_confirms() {
    QFETCH(QString, kind);
    QFETCH(QString, typed_last);
    // The login row types this same password, and the change branch enters it as the current one,
    // so both dialogs have valid input when Return is pressed.
    db->set_ayar(key, admin_password::digest(QStringLiteral("abcd")));
    const std::unique_ptr<QDialog> dialog = make_dialog(kind, *db);
    QLineEdit* last_field = nullptr;
    if (auto* login = qobject_cast<AdminLoginDialog*>(dialog.get())) {
        last_field = login->txt_sifre;
    } else {
        // Only "login" and "change" rows are handled: for any other dialog this cast gives null
        // and the next line would dereference it.
        auto* change = qobject_cast<SifreDegistirDialog*>(dialog.get());
        QTest::keyClicks(change->txt_eski, QStringLiteral("abcd"));
        QTest::keyClicks(change->txt_yeni, QStringLiteral("yeni1"));
        last_field = change->txt_tekrar;
    }
    dialog->show();
    // Focus takes effect only in an active window, so the last field is focused and typed into
    // after this wait.
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    last_field->setFocus();
    QTest::keyClicks(last_field, typed_last);
    QTest::keyClick(last_field, Qt::Key_Return);

    // The dialog was shown, not run with exec(), so the key press itself must have accepted and
    // hidden it by the time keyClick returns.
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QVERIFY(dialog->isHidden());
}

void TestPasswordDialogs::typed_password_never_reaches_assistive_technology_data() {
    QTest::addColumn<QString>("change"); // as the line edit reports it
    QTest::addColumn<bool>("password_field");
    QTest::newRow("typed") << "typed" << true;
    QTest::newRow("cleared after a wrong password") << "cleared" << true;
    QTest::newRow("set over an old one") << "replaced" << true;
    // The control case: the filter must leave ordinary fields alone, or screen readers would lose
    // their text as well.
    QTest::newRow("plain field keeps its text") << "typed" << false;
}

void TestPasswordDialogs::typed_password_never_reaches_assistive_technology() {
    QFETCH(QString, change);
    QFETCH(bool, password_field);
    const QString secret = QStringLiteral("gizli");
    const QString old_secret = QStringLiteral("eski1");
    AdminLoginDialog login(*db);
    QLineEdit plain;
    QLineEdit* field = password_field ? login.txt_sifre : &plain;
    // Gives the field real content, which the checks at the end try to read back. No text events
    // are recorded from this typing, as no handler is installed.
    QTest::keyClicks(field, secret);

    // Drops what an earlier row recorded; the list is shared by the whole file.
    delivered_texts.clear();
    QStringList raised;
    if (change == QStringLiteral("typed")) {
        // One event for each character, as typing raises them: "gizli" gives five, from "g" at
        // position 0 to "i" at position 4.
        for (int i = 0; i < secret.size(); ++i) {
            QAccessibleTextInsertEvent typed(field, i, secret.mid(i, 1));
            password_filter(&typed);
            raised << secret.mid(i, 1);
        }
    } else if (change == QStringLiteral("cleared")) {
        QAccessibleTextRemoveEvent cleared(field, 0, secret);
        password_filter(&cleared);
        raised << secret;
    } else {
        // A replacement carries two texts, so the filter has to mask both the old "eski1" and the
        // new "gizli".
        QAccessibleTextUpdateEvent replaced(field, 0, old_secret, secret);
        password_filter(&replaced);
        raised << old_secret << secret;
    }

    if (!password_field) {
        QCOMPARE(delivered_texts, raised);
        return;
    }
    // As many characters as were typed, none of them the typed ones.
    const QString delivered = delivered_texts.join(QString());
    // The lengths must survive the masking: 5 characters for typing or clearing, 10 for the
    // replacement (5 removed and 5 inserted).
    QCOMPARE(delivered.size(), raised.join(QString()).size());
    // Checks single characters, not the whole word, so that a partly masked text fails too.
    for (const QChar c : QString(secret + old_secret))
        QVERIFY2(!delivered.contains(c), qPrintable(delivered));
    // The field itself: still a password field to assistive technology, its text masked.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(field);
    QCOMPARE(accessible->role(), QAccessible::EditableText);
    QVERIFY(accessible->state().passwordEdit);
    // Reads the field by both routes open to assistive technology, its value and its text
    // interface, since masking one would not cover the other.
    const QString exposed =
        accessible->text(QAccessible::Value) + accessible->textInterface()->text(0, int(secret.size()));
    for (const QChar c : secret)
        QVERIFY2(!exposed.contains(c), qPrintable(exposed));
}

QTEST_MAIN(TestPasswordDialogs)
#include "tst_password_dialogs.moc"
