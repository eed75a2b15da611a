/*
 * Drives the window's loan page through its own widgets and slots, then checks the outcome in the
 * widgets, in the status-bar notice and in rows read straight from the database. The database is
 * seeded once, in initTestCase; init then resets it for each test and builds a new window over it
 * while the clock is held on a fixed Friday. Questions and messages go to a scripted prompter,
 * which records what was shown and gives the prepared answers. The clock has to be in place before
 * the window is built, because the preset due date is worked out from it.
 */
#include "core/clock.h"
#include "db/database_manager.h"
#include "pages/loans_tab.h"
#include "support/patience.h"
#include "support/raw_sql.h"
#include "support/reseeded_database.h"
#include "support/student_rows.h"
#include "window_fixture.h"

#include "services/loan_service.h"
#include <QApplication>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QtTest>

namespace {

// A Friday: fifteen days on is a Saturday, so the preset due date moves to Monday 24.03.2025.
const QDateTime friday(QDate(2025, 3, 7), QTime(10, 0));

} // namespace

// Members are destroyed in reverse order of declaration, so the window fixture goes before the
// seeded database and the clock override that it was built over. Keep that order when adding
// members.
class TestLoanDesk : public QObject {
    Q_OBJECT

private:
    // Kept beside clock_ so that a test can move the time under a running window. init makes a new
    // one, so a moved time never reaches the next test.
    std::shared_ptr<core::FixedClock> time_;
    std::unique_ptr<core::ScopedClock> clock_;
    std::unique_ptr<test::ReseededDatabase> desk_;
    std::unique_ptr<test::WindowFixture> fixture_;
    // Address of the window that fixture_->build() returned; this class never deletes it. It is
    // stale between cleanup and the next init, and a test that calls build() again must store the
    // new address.
    AnaPencere* window_ = nullptr;
    // Row id of the student with number 100, written by the seeding callback and compared with
    // loan rows in the tests. A reset must therefore bring that student back under the same id.
    qint64 ayse_ = 0;

    DatabaseManager& db() { return *fixture_->db; }
    test::ScriptedPrompter& prompter() { return *fixture_->prompter; }

    // Takes the database as an argument because seeding runs before fixture_ exists, when db()
    // would dereference null. A failed QVERIFY marks the test as failed but returns only from this
    // helper, so the caller still goes on.
    static void add_copy(DatabaseManager& db, const QString& kitap_id, const QVariant& isbn) {
        QVERIFY(db.add_book(kitap_id, isbn, QStringLiteral("Küçük Prens"), {}, {}, {}, {}, {}, {}, {}, {}, {})
                    .startsWith(QStringLiteral("BASARILI")));
    }
    // ogrenci_id of every open loan of the copy.
    QList<qint64> borrowers(const QString& kitap_id) {
        // Reads the table directly, so the answer does not come from the services under test. An
        // open loan is one whose teslim_tarihi is still NULL. Returning a list rather than a
        // single id makes a copy lent twice show up as a mismatch.
        const sql::Rows rows = test::raw_conn(db())
                                   .execute(QStringLiteral("SELECT ogrenci_id FROM Odunc_Islemleri WHERE "
                                                           "kitap_id = ? AND teslim_tarihi IS NULL"),
                                            {kitap_id})
                                   .fetchall();
        QList<qint64> ids;
        for (const sql::Row& row : rows)
            ids << row[0].toLongLong();
        return ids;
    }
    // setText sends no key press, so filling the fields neither triggers the Enter handling nor
    // moves the focus. Tests of Enter send the key themselves.
    void type_desk(const QString& okul_no, const QString& kitap_id) {
        window_->odunc_ogrenci_no_giris->setText(okul_no);
        window_->odunc_kitap_id_giris->setText(kitap_id);
    }
    // Needed by tests that check focus: QApplication::focusWidget() reports a widget only while a
    // window of the application is active. Row 3 is the loan page, the index that
    // page_is_built_as_the_desk_needs_it checks.
    void show_loan_page() {
        window_->menu_list->setCurrentRow(3);
        window_->show();
        QVERIFY(QTest::qWaitForWindowActive(window_));
    }
    // A reservation is made on the ISBN, not on one copy, so it covers both seeded copies. Calling
    // the service directly avoids the question that the desk would ask.
    bool service_reserve(qint64 ogrenci_id) {
        return window_->service_loan->reserve_book(QStringLiteral("9789750719387"), ogrenci_id).success;
    }
    QString notice() const { return window_->statusBar()->currentMessage(); }
    // Looks the copy up without regard to whether the loan is still open and takes the first row,
    // so it suits a copy with exactly one loan in its history. With no loan at all there is no row
    // to take a value from.
    QString stored_due_date(const QString& kitap_id) {
        return test::raw_conn(db())
            .execute(QStringLiteral("SELECT son_teslim_tarihi FROM Odunc_Islemleri WHERE kitap_id = ?"),
                     {kitap_id})
            .fetchone()
            .value()[0]
            .toString();
    }

private slots:
    // Qt Test runs initTestCase once before all tests, and init and cleanup around each test and
    // each data row.
    void initTestCase();
    void init();
    void cleanup();

    void page_is_built_as_the_desk_needs_it();
    void enter_in_the_student_field_only_moves_on();
    // Qt Test calls the slot with the _data suffix first to fill the table, then runs the test of
    // the same name once per row. As init runs before each row, a loan made in one row is gone in
    // the next.
    void lending_clears_the_fields_by_the_lock_data();
    void lending_clears_the_fields_by_the_lock();
    void shared_number_lends_to_the_chosen_student();
    void cancelled_choice_lends_nothing();
    void copy_on_loan_offers_a_reservation();
    void declined_reservation_writes_nothing();
    void refusal_is_an_error_notice_and_keeps_the_fields();
    void debt_in_a_refusal_is_shown_to_the_cent();
    void return_names_the_next_holder_and_clears_the_desk();
    void refused_return_keeps_the_fields();
    void smart_enter_data();
    void smart_enter();
    void alt_v_acts_only_on_the_loan_page();
    void unexpected_error_is_reported_data();
    void unexpected_error_is_reported();
    void new_loan_period_moves_the_due_date();
    void due_date_is_described_with_its_turkish_month_data();
    void due_date_is_described_with_its_turkish_month();
    void preset_due_date_follows_the_day();
    void preset_past_the_calendar_lends_nothing_data();
    void preset_past_the_calendar_lends_nothing();
};

void TestLoanDesk::initTestCase() {
    // clock_ is not set until init, so seeding needs an override of its own; otherwise it would
    // run on the real day. It ends with this function.
    const core::ScopedClock seeding_day(std::make_shared<core::FixedClock>(friday));
    // The callback captures this only to store the new student's id in ayse_.
    desk_ = std::make_unique<test::ReseededDatabase>([this](DatabaseManager& db) {
        test::WindowFixture::set_admin_password(db);
        ayse_ =
            test::add_student(db, {.okul_no = "100", .okul_birimi = "Lise", .ad = "Ayşe", .soyad = "Yılmaz"});
        // Two copies share one ISBN: a test can lend one while the other stays on the shelf, and a
        // reservation applies to the title as a whole.
        add_copy(db, "SLV-1", "9789750719387");
        add_copy(db, "SLV-2", "9789750719387");
    });
}

void TestLoanDesk::init() {
    time_ = std::make_shared<core::FixedClock>(friday);
    // Must come before build(): the window works out its preset from this clock, and the expected
    // 24.03.2025 holds only for that Friday.
    clock_ = std::make_unique<core::ScopedClock>(time_);
    fixture_ = std::make_unique<test::WindowFixture>(desk_->reset());
    window_ = &fixture_->build();
    // Drops whatever was shown while the window was being built, so tests can count dialogs from
    // zero.
    prompter().shown.clear();
}

// The window goes first, while the fixed clock still holds, so nothing in its destruction sees the
// real time. desk_ stays, since the next init resets it.
void TestLoanDesk::cleanup() {
    fixture_.reset();
    clock_.reset();
}

void TestLoanDesk::page_is_built_as_the_desk_needs_it() {
    // show_loan_page relies on this index when it selects menu row 3.
    QCOMPARE(window_->content_area->indexOf(window_->page_odunc), 3);
    QCOMPARE(window_->odunc_ogrenci_no_etiket->buddy(), window_->odunc_ogrenci_no_giris.data());
    QCOMPARE(window_->odunc_kitap_id_etiket->buddy(), window_->odunc_kitap_id_giris.data());
    QCOMPARE(window_->son_tarih_etiket->buddy(), window_->son_tarih_giris.data());
    QCOMPARE(window_->odunc_ogrenci_no_giris->accessibleName(), QString("Öğrenci Numarası Giriş Alanı"));
    QCOMPARE(window_->odunc_kitap_id_giris->accessibleName(), QString("Kitap Barkodu Giriş Alanı"));
    QCOMPARE(window_->odunc_ver_buton->text(), QString("ÖDÜNÇ VER (Alt+V)"));
    QCOMPARE(window_->iade_al_buton->text(), QString("İADE AL (Alt+I)"));
    QCOMPARE(window_->kayip_bildir_buton->text(), QString("KAYIP BİLDİR"));
    QCOMPARE(window_->page_odunc->focusProxy(), window_->odunc_ogrenci_no_giris.data());
    QVERIFY(!window_->chk_ogrenci_kilit->isChecked());

    // Fifteen days from Friday is a Saturday: with weekends closed the preset is Monday.
    QCOMPARE(window_->son_tarih_giris->date(), QDate(2025, 3, 24));
    QCOMPARE(window_->son_tarih_giris->text(), QString("24.03.2025"));
    QVERIFY(window_->son_tarih_giris->isReadOnly());
    // The description serves to announce a changed date, so the first preset leaves it empty.
    QVERIFY(window_->son_tarih_giris->accessibleDescription().isEmpty());
    // In an editable date field Up would step the current section and the digits would overwrite
    // it. The date must survive both.
    window_->son_tarih_giris->setFocus();
    QTest::keyClick(window_->son_tarih_giris, Qt::Key_Up);
    QTest::keyClicks(window_->son_tarih_giris, "01");
    QCOMPARE(window_->son_tarih_giris->date(), QDate(2025, 3, 24));
}

void TestLoanDesk::enter_in_the_student_field_only_moves_on() {
    show_loan_page();
    window_->odunc_ogrenci_no_giris->setFocus();
    QTest::keyClicks(window_->odunc_ogrenci_no_giris, "100");
    // Enter here only passes the focus on to the book field; Enter in the book field is the key
    // that lends or returns, see smart_enter.
    QTest::keyClick(window_->odunc_ogrenci_no_giris, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), window_->odunc_kitap_id_giris.data());
    QCOMPARE(window_->odunc_ogrenci_no_giris->text(), QString("100"));
    QVERIFY(borrowers("SLV-1").isEmpty());
}

void TestLoanDesk::lending_clears_the_fields_by_the_lock_data() {
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QString>("student_after");
    QTest::newRow("lock off") << false << "";
    // With the lock on, the field keeps exactly what was typed, the surrounding blanks included.
    QTest::newRow("lock on") << true << " 100 ";
}

void TestLoanDesk::lending_clears_the_fields_by_the_lock() {
    QFETCH(bool, locked);
    QFETCH(QString, student_after);
    show_loan_page();
    window_->chk_ogrenci_kilit->setChecked(locked);
    // The blanks stand for untidy input: the lending must still find student 100 and copy SLV-1.
    type_desk(" 100 ", " SLV-1 ");
    window_->odunc_ver_buton->click();

    QCOMPARE(borrowers("SLV-1"), QList<qint64>{ayse_});
    QVERIFY(notice().startsWith(
        "✅ İşlem Başarılı.\nKitap: Küçük Prens\nAlan: Ayşe Yılmaz\nTeslim Tarihi: 24.03.2025"));
    QCOMPARE(window_->odunc_kitap_id_giris->text(), QString());
    QCOMPARE(window_->odunc_ogrenci_no_giris->text(), student_after);
    QCOMPARE(QApplication::focusWidget(), window_->odunc_kitap_id_giris.data());

    // The next scan and Enter go on from there: to the same student when locked, else back.
    window_->odunc_kitap_id_giris->setText("SLV-2");
    // With the lock off the student field is now empty, so Enter means a return. SLV-2 is on the
    // shelf, the return is refused and no loan appears. With the lock on, " 100 " is still there
    // and SLV-2 goes to the same student.
    QTest::keyClick(window_->odunc_kitap_id_giris, Qt::Key_Return);
    QCOMPARE(borrowers("SLV-2"), locked ? QList<qint64>{ayse_} : QList<qint64>{});
}

void TestLoanDesk::shared_number_lends_to_the_chosen_student() {
    // A second student with number 100 in another school unit: the number alone no longer names
    // one person, so the desk has to ask.
    const qint64 other =
        test::add_student(db(), {.okul_no = "100", .okul_birimi = "Ortaokul", .ad = "Ali", .soyad = "Şen"});
    // Set before the lending starts, because the choice is made inside that call. Clicking the
    // dialog's own button lets it close itself, and its result() is then passed back as the
    // answer.
    prompter().on_dialog = [](QDialog& dialog) {
        auto* list = dialog.findChild<QListWidget*>();
        list->setCurrentRow(1); // finder order: "Lise" before "Ortaokul"
        dialog.findChild<QDialogButtonBox*>()->buttons().first()->click();
        return dialog.result();
    };
    type_desk("100", "SLV-1");
    window_->islem_odunc_ver();
    QCOMPARE(prompter().titles(), QStringList{"Öğrenci Seçimi"});
    // The loan must belong to the second row, not to ayse_, who comes first in the list.
    QCOMPARE(borrowers("SLV-1"), QList<qint64>{other});
    QVERIFY(notice().contains("Alan: Ali Şen"));
}

void TestLoanDesk::cancelled_choice_lends_nothing() {
    test::add_student(db(), {.okul_no = "100", .okul_birimi = "Ortaokul", .ad = "Ali", .soyad = "Şen"});
    show_loan_page();
    // The focus starts in the book field, so finding it in the student field at the end shows that
    // cancelling moved it there.
    window_->odunc_kitap_id_giris->setFocus();
    type_desk("100", "SLV-1");
    const QString before = notice();
    // No on_dialog handler is set here, and the test counts on the prompter then leaving the
    // choice cancelled.
    window_->islem_odunc_ver();
    QCOMPARE(prompter().titles(), QStringList{"Öğrenci Seçimi"});
    QVERIFY(borrowers("SLV-1").isEmpty());
    QCOMPARE(notice(), before);
    QCOMPARE(window_->odunc_ogrenci_no_giris->text(), QString("100"));
    QCOMPARE(window_->odunc_kitap_id_giris->text(), QString("SLV-1"));
    QCOMPARE(QApplication::focusWidget(), window_->odunc_ogrenci_no_giris.data());
}

void TestLoanDesk::copy_on_loan_offers_a_reservation() {
    const qint64 mehmet =
        test::add_student(db(), {.okul_no = "200", .okul_birimi = "Lise", .ad = "Mehmet", .soyad = "Kaya"});
    type_desk("100", "SLV-1");
    window_->islem_odunc_ver();
    // Only the dialogs of the two attempts below are to be counted.
    prompter().shown.clear();
    // One Yes for each attempt's question.
    prompter().answers = {QMessageBox::Yes, QMessageBox::Yes};

    for (int attempt = 0; attempt < 2; ++attempt) {
        type_desk("200", "SLV-1");
        window_->islem_odunc_ver();
    }
    // Each attempt shows a question and then its outcome: entries 0 and 1 are the question and the
    // success message, 2 and 3 the same question and the refusal of a second reservation.
    QCOMPARE(prompter().shown.size(), 4);
    const auto question = prompter().shown.at(0);
    QCOMPARE(question.title, QString("Kitap Ödünçte"));
    QCOMPARE(question.text, QString("Bu kitap şu an başkasında.\n'Mehmet Kaya' adına rezerve edilsin mi?"));
    // With No as the default, a stray Enter at the desk reserves nothing.
    QCOMPARE(question.default_button, QMessageBox::No);
    QCOMPARE(prompter().shown.at(1).kind, QString("information"));
    QCOMPARE(prompter().shown.at(1).text, QString("Rezervasyon başarıyla oluşturuldu."));
    QCOMPARE(prompter().shown.at(3).kind, QString("warning"));
    QCOMPARE(prompter().shown.at(3).title, QString("Hata"));
    QCOMPARE(prompter().shown.at(3).text,
             QString("Bu öğrencinin bu kitap için zaten aktif rezervasyonu var."));
    QCOMPARE(db().find_next_reservation("9789750719387").value()[u"ogrenci_id"].toLongLong(), mehmet);
    // The desk keeps its fields for the librarian's next move.
    QCOMPARE(window_->odunc_ogrenci_no_giris->text(), QString("200"));
    QCOMPARE(window_->odunc_kitap_id_giris->text(), QString("SLV-1"));
}

void TestLoanDesk::declined_reservation_writes_nothing() {
    type_desk("100", "SLV-1");
    window_->islem_odunc_ver();
    // The number 200 belongs to one student only, so no choice dialog comes before the reservation
    // question.
    test::add_student(db(), {.okul_no = "200", .okul_birimi = "Lise", .ad = "Mehmet", .soyad = "Kaya"});
    prompter().shown.clear();
    type_desk("200", "SLV-1");
    window_->islem_odunc_ver(); // the scripted prompter answers No
    QCOMPARE(prompter().titles(), QStringList{"Kitap Ödünçte"});
    QVERIFY(!db().find_next_reservation("9789750719387"));
}

void TestLoanDesk::refusal_is_an_error_notice_and_keeps_the_fields() {
    // A student number made of blanks counts as missing. The refusal goes to the status bar and
    // opens no dialog, so the desk can carry on at once.
    type_desk("   ", "SLV-1");
    window_->odunc_ver_buton->click();
    QCOMPARE(notice(), QString("⛔ Lütfen Öğrenci Numarası ve Kitap ID alanlarını doldurun."));
    QCOMPARE(window_->odunc_kitap_id_giris->text(), QString("SLV-1"));
    QVERIFY(prompter().shown.isEmpty());
    QVERIFY(borrowers("SLV-1").isEmpty());
}

void TestLoanDesk::debt_in_a_refusal_is_shown_to_the_cent() {
    // Both settings are stored before the lending: the refusal expected below is the one for an
    // unpaid debt in the Ambargo scenario.
    QVERIFY(db().set_ayar("ceza_master_switch", "1"));
    QVERIFY(db().set_ayar("ceza_senaryo", "Ambargo"));
    // 0.1 + 0.2 is 0.30000000000000004 as a double, so printing it in full would show the long
    // tail. The notice must say 0.3.
    test::raw_conn(db()).execute("UPDATE Ogrenciler SET ceza_borcu = ? WHERE ogrenci_id = ?",
                                 {0.1 + 0.2, ayse_});
    test::raw_conn(db()).commit();
    type_desk("100", "SLV-1");
    window_->islem_odunc_ver();
    QCOMPARE(notice(), QString("⛔ Öğrencinin ödenmemiş 0.3 TL borcu var. Borcunu ödemeden kitap alamaz "
                               "(Ambargo Modu)."));
    // Refusing the loan must leave the debt itself in the table.
    QCOMPARE(test::raw_conn(db())
                 .execute("SELECT ceza_borcu FROM Ogrenciler WHERE ogrenci_id = ?", {ayse_})
                 .fetchone()
                 .value()[0]
                 .toDouble(),
             0.1 + 0.2);
}

void TestLoanDesk::return_names_the_next_holder_and_clears_the_desk() {
    const qint64 mehmet =
        test::add_student(db(), {.okul_no = "200", .okul_birimi = "Lise", .ad = "Mehmet", .soyad = "Kaya"});
    type_desk("100", "SLV-1");
    window_->islem_odunc_ver();
    // Reserved while the copy is out, so that the return has a next holder to name.
    QVERIFY(service_reserve(mehmet));

    show_loan_page();
    // The lock holds the student number over a lending, but a return clears the field even with
    // the lock on.
    window_->chk_ogrenci_kilit->setChecked(true);
    type_desk("100", "SLV-1");
    window_->iade_al_buton->click();

    QVERIFY(borrowers("SLV-1").isEmpty());
    QVERIFY(notice().startsWith("✅ 'Küçük Prens' başarıyla iade alındı."));
    QVERIFY(notice().endsWith(" (Sıradaki: Mehmet Kaya)"));
    QCOMPARE(window_->odunc_kitap_id_giris->text(), QString());
    QCOMPARE(window_->odunc_ogrenci_no_giris->text(), QString());
    QCOMPARE(QApplication::focusWidget(), window_->odunc_kitap_id_giris.data());
}

void TestLoanDesk::refused_return_keeps_the_fields() {
    // SLV-2 was never lent in this test, so there is nothing to take back.
    type_desk("100", "SLV-2");
    window_->islem_iade_al();
    QCOMPARE(notice(), QString("⛔ Bu kitap zaten rafta görünüyor. İade alınamaz."));
    QCOMPARE(window_->odunc_ogrenci_no_giris->text(), QString("100"));
    QCOMPARE(window_->odunc_kitap_id_giris->text(), QString("SLV-2"));
}

void TestLoanDesk::smart_enter_data() {
    QTest::addColumn<QString>("student_field");
    QTest::addColumn<bool>("on_loan_after");
    // A filled student field means lending, a blank or empty one means returning.
    QTest::newRow("number given: lends") << "100" << true;
    QTest::newRow("blank: returns") << "  " << false;
    QTest::newRow("empty: returns") << "" << false;
}

void TestLoanDesk::smart_enter() {
    QFETCH(QString, student_field);
    QFETCH(bool, on_loan_after);
    // SLV-2 is on loan beforehand, SLV-1 on the shelf: Enter with SLV-2 tells lending from returning.
    type_desk("100", "SLV-2");
    window_->islem_odunc_ver();
    type_desk(student_field, on_loan_after ? "SLV-1" : "SLV-2");
    QTest::keyClick(window_->odunc_kitap_id_giris, Qt::Key_Return);
    // Lending SLV-1 on top of SLV-2 gives 2 open loans; returning SLV-2 gives 0. A wrong choice by
    // Enter would be refused and leave 1, so neither row could pass by mistake.
    QCOMPARE(borrowers("SLV-1").size() + borrowers("SLV-2").size(), on_loan_after ? 2 : 0);
}

void TestLoanDesk::alt_v_acts_only_on_the_loan_page() {
    // Row 2 is a page other than the loan page; its fields can still be filled from code, so only
    // the shortcut decides whether anything is lent.
    window_->menu_list->setCurrentRow(2);
    window_->show();
    QVERIFY(QTest::qWaitForWindowActive(window_));
    type_desk("100", "SLV-1");
    // The menu holds the focus, so the key reaches the button as a window shortcut and not through
    // one of the desk's fields.
    window_->menu_list->setFocus();
    // A shortcut presses its button at once and clicks it after a short animation: a button not
    // pressed by the key will not be clicked.
    QTest::keyClick(window_->menu_list, Qt::Key_V, Qt::AltModifier);
    QVERIFY(!window_->odunc_ver_buton->isDown());
    QVERIFY(borrowers("SLV-1").isEmpty());

    window_->menu_list->setCurrentRow(3);
    QTest::keyClick(window_->menu_list, Qt::Key_V, Qt::AltModifier);
    QVERIFY(window_->odunc_ver_buton->isDown());
    // The click follows the key press only after the animation, so the test has to run the event
    // loop and poll for the loan.
    QTRY_COMPARE_WITH_TIMEOUT(borrowers("SLV-1"), QList<qint64>{ayse_}, test::patience_ms);
    type_desk("", "SLV-1");
    QTest::keyClick(window_->menu_list, Qt::Key_I, Qt::AltModifier);
    QTRY_VERIFY_WITH_TIMEOUT(borrowers("SLV-1").isEmpty(), test::patience_ms);
}

void TestLoanDesk::unexpected_error_is_reported_data() {
    QTest::addColumn<bool>("lending");
    QTest::addColumn<QString>("user_message");
    // The message names the action that failed, so each of the two slots needs a row.
    QTest::newRow("lending") << true << "Ödünç verme sırasında hata";
    QTest::newRow("returning") << false << "İade sırasında hata";
}

void TestLoanDesk::unexpected_error_is_reported() {
    QFETCH(bool, lending);
    QFETCH(QString, user_message);
    // Without its copy table every look-up of the desk fails with a database error.
    test::raw_conn(db()).execute("ALTER TABLE Kitaplar RENAME TO Kitaplar_eski");
    type_desk("100", "SLV-1");
    lending ? window_->islem_odunc_ver() : window_->islem_iade_al();
    // An unexpected failure is one critical dialog, unlike a refusal, which is a status-bar
    // notice. The typed copy number stays for another try.
    QCOMPARE(prompter().shown.size(), 1);
    QCOMPARE(prompter().shown.first().kind, QString("critical"));
    QCOMPARE(prompter().shown.first().title, QString("İşlem Hatası"));
    QCOMPARE(prompter().shown.first().text, user_message);
    QCOMPARE(window_->odunc_kitap_id_giris->text(), QString("SLV-1"));
}

void TestLoanDesk::new_loan_period_moves_the_due_date() {
    window_->_varsayilan_son_teslim_tarihini_guncelle();
    QVERIFY(window_->son_tarih_giris->accessibleDescription().isEmpty()); // same date: nothing said

    // Twenty days from Friday 7 March is Thursday 27 March, an open day, so the date is not moved
    // any further. As it differs from the old preset, it is now described.
    window_->varsayilan_odunc_gunu = 20;
    window_->_varsayilan_son_teslim_tarihini_guncelle();
    QCOMPARE(window_->son_tarih_giris->date(), QDate(2025, 3, 27));
    QCOMPARE(window_->son_tarih_giris->accessibleDescription(),
             QString("Yeni son teslim tarihi: 27 Mart 2025"));
}

void TestLoanDesk::due_date_is_described_with_its_turkish_month_data() {
    QTest::addColumn<QDate>("due");
    QTest::addColumn<QString>("description");
    // The day is padded to two digits: 3 becomes "03".
    QTest::newRow("Ş and a single-digit day") << QDate(2025, 2, 3) << "Yeni son teslim tarihi: 03 Şubat 2025";
    QTest::newRow("ğ") << QDate(2025, 8, 29) << "Yeni son teslim tarihi: 29 Ağustos 2025";
    QTest::newRow("dotless ı") << QDate(2026, 12, 31) << "Yeni son teslim tarihi: 31 Aralık 2026";
}

void TestLoanDesk::due_date_is_described_with_its_turkish_month() {
    QFETCH(QDate, due);
    QFETCH(QString, description);
    // Called directly with the date, so months that the fixed clock would not lead to can be
    // tested too.
    window_->guncelle_tarih_aciklamasi(due);
    QCOMPARE(window_->son_tarih_giris->accessibleDescription(), description);
}

void TestLoanDesk::preset_due_date_follows_the_day() {
    // Opened late on Thursday 6 March: fifteen days on is Friday 21 March.
    time_->set(QDateTime(QDate(2025, 3, 6), QTime(23, 59, 59, 900)));
    window_ = &fixture_->build();
    QCOMPARE(window_->son_tarih_giris->date(), QDate(2025, 3, 21));

    // Past midnight the desk offers the new day's preset by itself: from Friday 7 March fifteen
    // days is a Saturday, so Monday 24 March.
    time_->set(QDateTime(QDate(2025, 3, 7), QTime(0, 0, 0, 100)));
    QTRY_COMPARE_WITH_TIMEOUT(window_->son_tarih_giris->date(), QDate(2025, 3, 24), test::patience_ms);

    // Weeks later, before the next midnight is seen, a lending works the preset out for its own
    // day: no loan is born overdue.
    time_->set(QDateTime(QDate(2025, 3, 25), QTime(9, 0)));
    type_desk("100", "SLV-1");
    // Called at once after the time jump, with no event loop in between, so the lending itself
    // must refresh the preset. The old one, 24 March, is already past on 25 March; fifteen days on
    // from there is 9 April.
    window_->islem_odunc_ver();
    QVERIFY(notice().contains("Teslim Tarihi: 09.04.2025"));
    // The table holds the date in ISO form, while the notice shows it as day.month.year.
    QCOMPARE(stored_due_date("SLV-1"), QString("2025-04-09"));
    QCOMPARE(window_->son_tarih_giris->date(), QDate(2025, 4, 9));
}

void TestLoanDesk::preset_past_the_calendar_lends_nothing_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    // 3,000,000 days are over 8,200 years, which leads from 2025 to beyond the year 9999.
    QTest::newRow("loan period of millions of days") << "odunc_gun_sayisi"
                                                     << "3000000";
    // The fifteenth day, 22 March 2025, lies inside this closed range, so the search for an open
    // day finds none before the calendar ends.
    QTest::newRow("closed to the end of the calendar") << "ceza_tatiller"
                                                       << "10.03.2025 - 31.12.9999";
}

void TestLoanDesk::preset_past_the_calendar_lends_nothing() {
    QFETCH(QString, key);
    QFETCH(QString, value);
    QVERIFY(db().set_ayar(key, value));
    // Built again after the setting is stored, so the new window starts out with it.
    window_ = &fixture_->build();
    type_desk("100", "SLV-1");
    window_->islem_odunc_ver();
    QCOMPARE(notice(), QString("⛔ Son teslim tarihi 31.12.9999 tarihinden sonraya düşüyor ve kaydedilemez. "
                               "Lütfen ayarlardaki tatil günlerini ve ödünç gün sayısını kontrol edin."));
    QVERIFY(borrowers("SLV-1").isEmpty());
}

// Supplies main() with a QApplication, which the widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestLoanDesk)
#include "tst_loan_desk.moc"
