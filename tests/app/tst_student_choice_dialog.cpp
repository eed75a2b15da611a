/*
 * Drives the dialog that asks which of several students sharing one school number is meant, first
 * on its own and then through the main window's _belirsiz_ogrenciyi_sec. Nearly all tests start
 * from the two rows of two_candidates(), whose ids 7 and 4 differ from their row positions 0 and
 * 1, so an answer built from the row index cannot pass for an id. Key presses, clicks and emitted
 * signals play the user's part, and the checks read the dialog's result, selected_student_id and
 * list. For screen readers the accessibility updater is replaced for one scope and its events are
 * collected in a list; the window tests answer the dialog through the fixture's prompter.
 */
#include "app/loans/student_selection_dialog.h"
#include "app/shell/accessibility_events.h"
#include "support/patience.h"
#include "window_fixture.h"

#include <QAccessible>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QtTest>

namespace {

// Shared by all rows that candidate() builds. Values are matched to these names by position, so a
// column added or moved here needs the same change in candidate().
const auto candidate_columns = std::make_shared<const QStringList>(
    QStringList{"ogrenci_id", "okul_no", "okul_birimi", "ad", "soyad", "sinif"});

// The number, unit and class are QVariant so that a test can pass an empty text, a number or a
// null value and tell the three apart.
sql::Row candidate(qint64 id, const QVariant& okul_no, const QVariant& birim, const QString& ad,
                   const QString& soyad, const QVariant& sinif) {
    return sql::Row(candidate_columns, {id, okul_no, birim, ad, soyad, sinif});
}

// Two students sharing number 123, in the order the finder gives them.
sql::Rows two_candidates() {
    return {candidate(7, "123", "Lise", "Ayşe", "Yılmaz", "10/A"),
            candidate(4, "123", "Ortaokul", "Ali", "Şen", "6/B")};
}

// The shape the window reacts to: a failure with the code student_ambiguous and the rows under the
// key "candidates". The rows travel inside a QVariant, hence fromValue.
ServiceResult ambiguous(const sql::Rows& candidates) {
    return ServiceResult(false, "Bu okul numarası birden fazla öğrenciye ait. Lütfen doğru öğrenciyi seçin.",
                         "student_ambiguous", {{"candidates", QVariant::fromValue(candidates)}});
}

// What screen readers were told: each event's kind and the name of the row it is about.
QList<QPair<QAccessible::Event, QString>> presented;

// Copies the kind and the name while the event is being delivered, so the list refers to no event
// or widget later. An event without an interface is kept with an empty name; an unexpected one
// therefore still upsets the comparison.
void record_presentation(QAccessibleEvent* event) {
    const QAccessibleInterface* about = event->accessibleInterface();
    presented << qMakePair(event->type(), about ? about->text(QAccessible::Name) : QString());
}

// Records what readers are told for the life of the guard.
struct ScopedPresentationRecorder {
    ScopedPresentationRecorder() { presented.clear(); }
    ~ScopedPresentationRecorder() { set_accessibility_updater(previous); }
    // This initializer does the installing. It runs before the constructor body, which then
    // empties the list, and the value kept here is what the destructor puts back for the tests
    // that follow.
    AccessibilityUpdater previous = set_accessibility_updater(record_presentation);
};

} // namespace

class TestStudentChoiceDialog : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls a slot ending in _data first and then runs the slot of the same name once for
    // each row it added.
    void item_text_data();
    void item_text();
    void rows_keep_the_given_order_and_carry_ids();
    void select_button_follows_the_current_row();
    void confirming_answers_the_current_row_data();
    void confirming_answers_the_current_row();
    void rejecting_answers_none_after_moving();
    void enter_without_rows_does_nothing();
    void readers_hear_the_current_candidate_data();
    void readers_hear_the_current_candidate();
    void other_answers_open_no_dialog_data();
    void other_answers_open_no_dialog();
    void window_answers_the_chosen_id();
    void window_answers_none_when_cancelled();
};

void TestStudentChoiceDialog::item_text_data() {
    QTest::addColumn<QVariant>("okul_no");
    QTest::addColumn<QVariant>("birim");
    QTest::addColumn<QVariant>("sinif");
    QTest::addColumn<QString>("expected");
    QTest::newRow("all given") << QVariant("123") << QVariant("Lise") << QVariant("10/A")
                               << "Ayşe Yılmaz; Sınıf: 10/A; Birim: Lise; Okul numarası: 123";
    QTest::newRow("empty class, empty unit")
        << QVariant("123") << QVariant("") << QVariant("")
        << "Ayşe Yılmaz; Sınıf: Belirtilmemiş; Birim: Genel; Okul numarası: 123";
    // Null values must read the same as the empty texts of the row before, and the number 123 the
    // same as the text "123".
    QTest::newRow("missing class and unit, numeric number")
        << QVariant(qint64(123)) << QVariant() << QVariant()
        << "Ayşe Yılmaz; Sınıf: Belirtilmemiş; Birim: Genel; Okul numarası: 123";
}

void TestStudentChoiceDialog::item_text() {
    QFETCH(QVariant, okul_no);
    QFETCH(QVariant, birim);
    QFETCH(QVariant, sinif);
    QFETCH(QString, expected);
    QCOMPARE(StudentSelectionDialog::item_text(candidate(1, okul_no, birim, "Ayşe", "Yılmaz", sinif)),
             expected);
}

// The rows come as id 7 before 4 and Ayşe before Ali, so sorting by id or by name would swap them
// and fail here.
void TestStudentChoiceDialog::rows_keep_the_given_order_and_carry_ids() {
    StudentSelectionDialog dialog(two_candidates());
    QCOMPARE(dialog.windowTitle(), QString("Öğrenci Seçimi"));
    QCOMPARE(dialog.list_widget->count(), 2);
    QVERIFY(dialog.list_widget->item(0)->text().startsWith("Ayşe Yılmaz; Sınıf: 10/A; Birim: Lise"));
    QVERIFY(dialog.list_widget->item(1)->text().startsWith("Ali Şen; Sınıf: 6/B; Birim: Ortaokul"));
    QCOMPARE(dialog.list_widget->item(0)->data(Qt::UserRole).toLongLong(), 7);
    QCOMPARE(dialog.list_widget->item(1)->data(Qt::UserRole).toLongLong(), 4);
    // No row is current until the dialog is shown; readers_hear_the_current_candidate covers what
    // opening does to that.
    QCOMPARE(dialog.list_widget->currentRow(), -1);
    QCOMPARE(dialog.list_widget->accessibleName(), QString("Aynı okul numarasına sahip öğrenci adayları"));
}

void TestStudentChoiceDialog::select_button_follows_the_current_row() {
    StudentSelectionDialog dialog(two_candidates());
    QCOMPARE(dialog.select_button->text(), QString("Seç ve Devam Et"));
    QVERIFY(!dialog.select_button->isEnabled());
    dialog.list_widget->setCurrentRow(1);
    QVERIFY(dialog.select_button->isEnabled());
    // Takes the current row away again, because the button has to go off as well as on.
    dialog.list_widget->setCurrentItem(nullptr);
    QVERIFY(!dialog.select_button->isEnabled());
}

void TestStudentChoiceDialog::confirming_answers_the_current_row_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("select button") << "button";
    QTest::newRow("double click") << "double click";
    QTest::newRow("enter on the list") << "enter";
}

void TestStudentChoiceDialog::confirming_answers_the_current_row() {
    QFETCH(QString, how);
    StudentSelectionDialog dialog(two_candidates());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Row 1, not 0: opening makes the first row current when none was chosen, so only the answer 4
    // proves that this choice was used.
    dialog.list_widget->setCurrentRow(1);
    if (how == "button") {
        dialog.select_button->click();
    } else if (how == "enter") {
        QTest::keyClick(dialog.list_widget, Qt::Key_Return);
    } else {
        // The signal is emitted directly, which tests what the dialog does on a double click
        // without depending on where the item is drawn.
        emit dialog.list_widget->itemDoubleClicked(dialog.list_widget->item(1));
    }
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.selected_student_id, std::optional<qint64>(4));
}

void TestStudentChoiceDialog::rejecting_answers_none_after_moving() {
    StudentSelectionDialog dialog(two_candidates());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.list_widget->setCurrentRow(0);
    // Moves from row 0 to row 1 with the key a user would press. Moving alone is no answer: after
    // Escape the id must be unset although a row is current.
    QTest::keyClick(dialog.list_widget, Qt::Key_Down);
    QCOMPARE(dialog.list_widget->currentRow(), 1);
    QTest::keyClick(dialog.list_widget, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(!dialog.selected_student_id);
}

void TestStudentChoiceDialog::enter_without_rows_does_nothing() {
    StudentSelectionDialog dialog({});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::keyClick(dialog.list_widget, Qt::Key_Return);
    // Called directly as well, since the disabled button cannot reach it. With no current row it
    // has to leave the dialog open and the id unset.
    dialog._accept_selection();
    QVERIFY(dialog.isVisible());
    QVERIFY(!dialog.select_button->isEnabled());
    QVERIFY(!dialog.selected_student_id);
}

void TestStudentChoiceDialog::readers_hear_the_current_candidate_data() {
    QTest::addColumn<int>("current_before_opening"); // -1: none
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QList<int>>("heard"); // rows, in order
    QTest::addColumn<qint64>("enter_answers");
    QTest::newRow("opening") << -1 << QList<int>{} << QList<int>{0} << qint64(7);
    // Opening is heard as row 0 and Down as row 1, which gives {0, 1}; Enter then takes row 1,
    // whose id is 4.
    QTest::newRow("down") << -1 << QList<int>{Qt::Key_Down} << QList<int>{0, 1} << qint64(4);
    QTest::newRow("down and up") << -1 << QList<int>{Qt::Key_Down, Qt::Key_Up} << QList<int>{0, 1, 0}
                                 << qint64(7);
    // A row chosen before opening is kept, so row 0 is not heard at all and Enter answers 4.
    QTest::newRow("chosen before opening") << 1 << QList<int>{} << QList<int>{1} << qint64(4);
}

void TestStudentChoiceDialog::readers_hear_the_current_candidate() {
    QFETCH(int, current_before_opening);
    QFETCH(QList<int>, keys);
    QFETCH(QList<int>, heard);
    QFETCH(qint64, enter_answers);
    ScopedPresentationRecorder recorder;
    StudentSelectionDialog dialog(two_candidates());
    dialog.list_widget->setCurrentRow(current_before_opening);
    // Choosing a row in a dialog not yet shown must tell readers nothing; the first events belong
    // to the opening.
    QVERIFY(presented.isEmpty());

    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // Waits for the opening row to be heard before any key is sent. A key pressed sooner could
    // move the row first and change the order of events.
    QTRY_VERIFY_WITH_TIMEOUT(!presented.isEmpty(), test::patience_ms);
    for (const int key : keys)
        QTest::keyClick(dialog.list_widget, Qt::Key(key));
    // Delivers what is still queued, so that a late or doubled event is in the list when it is
    // compared.
    QCoreApplication::processEvents();

    QList<QPair<QAccessible::Event, QString>> expected;
    // Each row heard counts as two events, Focus and then Selection. For "down" the list therefore
    // holds four: both for row 0, then both for row 1.
    for (const int row : heard)
        expected << qMakePair(QAccessible::Focus, dialog.list_widget->item(row)->text())
                 << qMakePair(QAccessible::Selection, dialog.list_widget->item(row)->text());
    QCOMPARE(presented, expected);
    // Enter takes the candidate heard last.
    QTest::keyClick(dialog.list_widget, Qt::Key_Return);
    QCOMPARE(dialog.selected_student_id, std::optional<qint64>(enter_answers));
}

void TestStudentChoiceDialog::other_answers_open_no_dialog_data() {
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("code");
    QTest::newRow("success") << true << "ok";
    QTest::newRow("not found") << false << "student_not_found";
}

void TestStudentChoiceDialog::other_answers_open_no_dialog() {
    QFETCH(bool, success);
    QFETCH(QString, code);
    test::WindowFixture fixture;
    AnaPencere& window = fixture.build();
    // Drops whatever was shown while the window was built, so the emptiness check below speaks of
    // this call alone.
    fixture.prompter->shown.clear();
    // The candidates are present in both data rows, so their presence alone must not open the
    // dialog.
    ServiceResult result(success, "x", code, {{"candidates", QVariant::fromValue(two_candidates())}});
    QVERIFY(!window._belirsiz_ogrenciyi_sec(result));
    QVERIFY(fixture.prompter->shown.isEmpty());
}

void TestStudentChoiceDialog::window_answers_the_chosen_id() {
    test::WindowFixture fixture;
    AnaPencere& window = fixture.build();
    // Takes the user's place when the window opens its dialog. The static_cast holds because the
    // one dialog opened by this call is a StudentSelectionDialog; the returned result is what the
    // window acts on.
    fixture.prompter->on_dialog = [](QDialog& dialog) {
        auto& choice = static_cast<StudentSelectionDialog&>(dialog);
        choice.list_widget->setCurrentRow(1);
        choice.select_button->click();
        return choice.result();
    };
    QCOMPARE(window._belirsiz_ogrenciyi_sec(ambiguous(two_candidates())), std::optional<qint64>(4));
    QCOMPARE(fixture.prompter->titles().last(), QString("Öğrenci Seçimi"));
}

void TestStudentChoiceDialog::window_answers_none_when_cancelled() {
    test::WindowFixture fixture;
    AnaPencere& window = fixture.build();
    fixture.prompter->on_dialog = [](QDialog& dialog) {
        auto& choice = static_cast<StudentSelectionDialog&>(dialog);
        // A row is current when İptal is clicked, so the window must go by the dialog's result and
        // not by the row left current.
        choice.list_widget->setCurrentRow(0);
        const auto buttons = choice.findChild<QDialogButtonBox*>()->buttons();
        for (QAbstractButton* button : buttons)
            if (button->text() == "İptal")
                button->click();
        return choice.result();
    };
    QVERIFY(!window._belirsiz_ogrenciyi_sec(ambiguous(two_candidates())));
}

// Supplies main() with an application object. The test class is declared in a .cpp file, so its
// moc output has to be included below it.
QTEST_MAIN(TestStudentChoiceDialog)
#include "tst_student_choice_dialog.moc"
