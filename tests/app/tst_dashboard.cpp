/*
 * Checks the home page of the main window: its counter cards, the cash card, the list of recent
 * movements and its buttons. Most tests put rows or settings into the database, build the window,
 * whose construction fills the page, and compare the labels, the accessible names of their cards
 * and the table cells. Others press a button or run a desk action and look at what the page, the
 * database and the recording prompter hold afterwards. Rows changed behind the window's back show
 * up only after islem_dashboard_guncelle(), whereas the desk actions have to refresh the page
 * themselves.
 */
#include "app/dashboard/feedback_dialog.h"
#include "core/output.h"
#include "pages/dashboard_tab.h"
#include "rules/date_text.h"
#include "support/circulation_rows.h"
#include "support/patience.h"
#include "window_fixture.h"

#include <QApplication>
#include <QHeaderView>
#include <QtTest>

namespace {

// The card is the label's direct parent and carries the spoken name. A further layer of widgets
// between the two would break this lookup.
QString card_name(QLabel* label) {
    return label->parentWidget()->accessibleName();
}

} // namespace

// QtTest pairs each function ending in _data with the test of the same name and runs that test
// once per row, each time with a new fixture.
class TestDashboard : public QObject {
    Q_OBJECT

private slots:
    void init() { fixture = std::make_unique<test::WindowFixture>(); }
    void cleanup() { fixture.reset(); }

    void empty_school_shows_zeros();
    void cash_card_data();
    void cash_card();
    void counters_and_their_cards_are_named();
    void recent_rows_are_the_ten_newest();
    void unreadable_day_is_shown_as_stored();
    void reset_data();
    void reset();
    void quick_actions_data();
    void quick_actions();
    void desk_actions_refresh_the_home_page();
    void feedback_button_opens_the_dialog();

private:
    // Built at the first call, so settings and rows stored before it are what the page shows at
    // its start.
    AnaPencere& window() { return fixture->window ? *fixture->window : fixture->build(); }
    DatabaseManager& db() { return *fixture->db; }
    std::unique_ptr<test::WindowFixture> fixture;
};

void TestDashboard::empty_school_shows_zeros() {
    AnaPencere& w = window();
    for (QLabel* label : {w.lbl_dash_kitap.data(), w.lbl_dash_ogrenci.data(), w.lbl_dash_geciken.data(),
                          w.lbl_dash_odunc.data(), w.lbl_dash_bugun.data()})
        QCOMPARE(label->text(), QStringLiteral("0"));
    // The cash amount keeps one decimal even at zero, unlike the counters.
    QCOMPARE(w.lbl_dash_kasa->text(), QStringLiteral("0.0"));
    QCOMPARE(w.lbl_dash_kasa->textFormat(), Qt::AutoText);
    QCOMPARE(card_name(w.lbl_dash_kasa), QStringLiteral("Kasa Bütçesi: 0.0 Lira"));
    QStringList headers;
    for (int c = 0; c < w.table_son_hareketler->columnCount(); ++c)
        headers << w.table_son_hareketler->horizontalHeaderItem(c)->text();
    QCOMPARE(headers, (QStringList{"Kitap", "Öğrenci", "Sınıf", "Tarih", "Durum"}));
    QCOMPARE(w.table_son_hareketler->rowCount(), 0);
    QCOMPARE(w.table_son_hareketler->editTriggers(), QAbstractItemView::NoEditTriggers);
    // With cell navigation off, Tab leaves the table, so a keyboard user is not held in it.
    QVERIFY(!w.table_son_hareketler->tabKeyNavigation());
    QCOMPARE(w.table_son_hareketler->accessibleName(), QStringLiteral("Son Hareketler"));
}

// The card rounds the balance to one decimal for the eye, while its name and description keep the
// amounts as stored: 12.345 is shown as 12.3 but read out in full. The pending line appears only
// when something is owed, and only then does the label hold markup.
void TestDashboard::cash_card_data() {
    QTest::addColumn<QString>("balance");
    QTest::addColumn<double>("debt");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    // The first placeholder takes the rounded balance in large type, the second the rounded
    // pending sum below it.
    const QString rich =
        QStringLiteral("<div style='line-height:1.0;'><span style='font-size:28pt;'>%1</span><br>"
                       "<span style='font-size:14pt;'>(+%2 Bekleyen)</span></div>");
    QTest::newRow("pending below the balance")
        << "12.345" << 3.0 << rich.arg("12.3", "3.0") << "Kasa Bütçesi: 12.345 Lira"
        << "Kasada 12.345 TL var. Bekleyen kesinleşmiş ve potansiyel alacak toplamı: 3.0 TL.";
    QTest::newRow("nothing pending is plain")
        << "12.5" << 0.0 << "12.5"
        << "Kasa Bütçesi: 12.5 Lira"
        << "Kasada 12.5 TL var. Bekleyen kesinleşmiş ve potansiyel alacak toplamı: 0.0 TL.";
    // 0.01 rounds to 0.0 on the card, yet the pending line is there: the choice is made on the
    // exact sum, not on the rounded one.
    QTest::newRow("a cent pending is still rich")
        << "0.0" << 0.01 << rich.arg("0.0", "0.0") << "Kasa Bütçesi: 0.0 Lira"
        << "Kasada 0.0 TL var. Bekleyen kesinleşmiş ve potansiyel alacak toplamı: 0.01 TL.";
    // 0.25 and 0.75 are exact in binary, so both are true ties between two decimals. Rounding half
    // to even gives 0.2 for the first and 0.8 for the second; rounding half up would give 0.3 for
    // the first.
    QTest::newRow("tie rounds to even downwards")
        << "0.25" << 0.0 << "0.2"
        << "Kasa Bütçesi: 0.25 Lira"
        << "Kasada 0.25 TL var. Bekleyen kesinleşmiş ve potansiyel alacak toplamı: 0.0 TL.";
    QTest::newRow("tie rounds to even upwards")
        << "0.75" << 0.0 << "0.8"
        << "Kasa Bütçesi: 0.75 Lira"
        << "Kasada 0.75 TL var. Bekleyen kesinleşmiş ve potansiyel alacak toplamı: 0.0 TL.";
}

void TestDashboard::cash_card() {
    QFETCH(QString, balance);
    QFETCH(double, debt);
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(QString, description);
    // Both the balance and the debt must be stored before window() is called, because no refresh
    // is asked for afterwards.
    db().set_ayar(QStringLiteral("kasa_bakiye"), balance);
    test::add_student(db(), {.ceza_borcu = debt});
    AnaPencere& w = window();
    QCOMPARE(w.lbl_dash_kasa->text(), text);
    QCOMPARE(w.lbl_dash_kasa->textFormat(), debt > 0 ? Qt::RichText : Qt::AutoText);
    QCOMPARE(card_name(w.lbl_dash_kasa), name);
    QCOMPARE(w.lbl_dash_kasa->parentWidget()->accessibleDescription(), description);
}

// Three books are out: two due today and one due in 2020. Due today is not late yet, so the late
// counter shows 1 while the one for today shows 2, and all three count as lent.
void TestDashboard::counters_and_their_cards_are_named() {
    test::insert(db(), test::StudentRow{1, "Ece", "Ak", "9-A"});
    for (const char* id : {"K1", "K2", "K3"})
        test::insert(db(), test::CopyRow{id, QVariant(), QStringLiteral("Kitap ") + id});
    // Read once, so both loans carry the same due day.
    const QString today = services::today_iso_text();
    test::insert(db(), test::LoanRow{1, "K1", 1, "2020-01-01", today});
    test::insert(db(), test::LoanRow{2, "K2", 1, "2020-01-01", today});
    test::insert(db(), test::LoanRow{3, "K3", 1, "2020-01-01", "2020-01-15"});
    AnaPencere& w = window();
    QCOMPARE(w.lbl_dash_bugun->text(), QStringLiteral("2"));
    // The label and its card carry different names; neither replaces the other.
    QCOMPARE(w.lbl_dash_bugun->accessibleName(), QStringLiteral("Bugün İade Edilecek Kitap Sayısı 2"));
    QCOMPARE(card_name(w.lbl_dash_bugun), QStringLiteral("Bugün İade: 2"));
    QCOMPARE(w.lbl_dash_bugun->parentWidget()->accessibleDescription(),
             QStringLiteral("Bugün iade tarihi olan 2 kitap var."));
    QCOMPARE(card_name(w.lbl_dash_kitap), QStringLiteral("Toplam Kitap: 3"));
    QCOMPARE(card_name(w.lbl_dash_ogrenci), QStringLiteral("Toplam Öğrenci: 1"));
    QCOMPARE(card_name(w.lbl_dash_geciken), QStringLiteral("Geciken Kitaplar: 1"));
    QCOMPARE(w.lbl_dash_geciken->parentWidget()->accessibleDescription(),
             QStringLiteral("Teslim tarihi geçmiş 1 kitap var."));
    QCOMPARE(card_name(w.lbl_dash_odunc), QStringLiteral("Ödünçtekiler: 3"));
    // The spoken label name belongs to the counter for today; the book counter leaves its name to
    // the card.
    QVERIFY(w.lbl_dash_kitap->accessibleName().isEmpty());
}

void TestDashboard::recent_rows_are_the_ten_newest() {
    // Seven loans lent on 1 to 7 March; the first five returned on 8 to 12 March: twelve events.
    test::insert(db(), test::StudentRow{1, "Ece", "Ak", "9-A"});
    // Twelve events compete for ten rows, so the two oldest, the lendings of 1 and 2 March, drop
    // out. Rows 0 to 4 are the returns from 12 back to 8 March, rows 5 to 9 the lendings from 7
    // back to 3 March.
    for (int i = 1; i <= 7; ++i) {
        const QString id = QStringLiteral("K%1").arg(i);
        test::insert(db(), test::CopyRow{id, QVariant(), QStringLiteral("Kitap %1").arg(i)});
        // The day is 7 + i padded to two digits: i = 1 gives 08 and i = 5 gives 12. Loans 6 and 7
        // get a null value and stay out.
        const QVariant returned =
            i <= 5 ? QVariant(QStringLiteral("2024-03-%1").arg(7 + i, 2, 10, QChar(u'0'))) : QVariant();
        test::insert(db(),
                     test::LoanRow{i, id, 1, QStringLiteral("2024-03-0%1").arg(i), "2024-03-20", returned});
    }
    AnaPencere& w = window();
    QTableWidget* table = w.table_son_hareketler;
    QCOMPARE(table->rowCount(), 10);
    // Joins the five cells and adds the text colour of the last one, so one comparison covers
    // wording, date format and colour: green for a return, orange for a lending.
    const auto row_text = [table](int r) -> QString {
        QStringList cells;
        for (int c = 0; c < 5; ++c)
            cells << table->item(r, c)->text();
        return cells.join(u'|') + u'|' + table->item(r, 4)->foreground().color().name();
    };
    QCOMPARE(row_text(0), QStringLiteral("Kitap 5|Ece Ak|9-A|12.03.2024|İade Alındı|#008000"));
    QCOMPARE(row_text(4), QStringLiteral("Kitap 1|Ece Ak|9-A|08.03.2024|İade Alındı|#008000"));
    QCOMPARE(row_text(5), QStringLiteral("Kitap 7|Ece Ak|9-A|07.03.2024|Ödünç Verildi|#ffa500"));
    // A returned loan gives two events: this is the lending of the same book whose return stands
    // in row 0.
    QCOMPARE(row_text(7), QStringLiteral("Kitap 5|Ece Ak|9-A|05.03.2024|Ödünç Verildi|#ffa500"));
    QCOMPARE(row_text(9), QStringLiteral("Kitap 3|Ece Ak|9-A|03.03.2024|Ödünç Verildi|#ffa500"));

    // A second refresh with fewer events leaves nothing of the first behind.
    test::raw_conn(db()).execute(QStringLiteral("DELETE FROM Odunc_Islemleri WHERE islem_id > 1"));
    test::raw_conn(db()).commit();
    w.islem_dashboard_guncelle();
    // Loan 1 alone remains, with its return on 8 March in row 0 and its lending on 1 March in row
    // 1.
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(row_text(1), QStringLiteral("Kitap 1|Ece Ak|9-A|01.03.2024|Ödünç Verildi|#ffa500"));
}

void TestDashboard::unreadable_day_is_shown_as_stored() {
    test::insert(db(), test::StudentRow{1, "Ece", "Ak", QVariant()});
    test::insert(db(), test::CopyRow{"K1", QVariant(), "Kitap"});
    // The time after the day does not fit the expected date format, so the cell falls back to the
    // stored text instead of staying empty or stopping the refresh.
    test::insert(db(), test::LoanRow{1, "K1", 1, "2024-03-07 10:15:00", "2024-03-20"});
    AnaPencere& w = window();
    // Capturing starts after the window is built, since building it fills the table once already.
    // What is logged is then the single line of the one refresh below.
    core::OutputCapture output;
    w.islem_dashboard_guncelle();
    QCOMPARE(w.table_son_hareketler->item(0, 3)->text(), QStringLiteral("2024-03-07 10:15:00"));
    QCOMPARE(w.table_son_hareketler->item(0, 2)->text(), QString()); // no class: an empty cell
    QCOMPARE(output.logged(), QStringList{"Sessiz hata yoksayildi: time data '2024-03-07 10:15:00' does not "
                                          "match format '%Y-%m-%d'"});
}

// Only Yes changes anything. No and Escape must leave the stored balance alone and the status bar
// empty.
void TestDashboard::reset_data() {
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("notice");
    QTest::newRow("yes") << QMessageBox::Yes << "0.0"
                         << "✅ Bütçe sıfırlandı ve kitaba dönüştürüldü.";
    QTest::newRow("no") << QMessageBox::No << "40.5"
                        << "";
    QTest::newRow("escape") << QMessageBox::Escape << "40.5"
                            << "";
}

void TestDashboard::reset() {
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(QString, stored);
    QFETCH(QString, notice);
    db().set_ayar(QStringLiteral("kasa_bakiye"), QStringLiteral("40.5"));
    // The debt keeps the card in its two-line form after the reset too, and the check of the
    // markup at the end depends on that.
    const qint64 student = test::add_student(db(), {.ceza_borcu = 2.5});
    AnaPencere& w = window();
    // Clears whatever building the window left there, so a message found later comes from the
    // reset.
    w.statusBar()->clearMessage();
    // The answer is laid down before the click, because the question is asked and answered within
    // it.
    fixture->prompter->answers = {answer};
    w.page_dashboard->btn_butce_sifirla->click();

    const auto& asked = fixture->prompter->shown.last();
    QCOMPARE(asked.title, QStringLiteral("Bütçeyi Kitaba Dönüştür"));
    QCOMPARE(asked.text,
             QStringLiteral("Kasada biriken parayı kitaba dönüştürdünüz (sıfırla). Emin misiniz?"));
    // No is the default button, so pressing Enter by reflex does not wipe the balance.
    QCOMPARE(asked.default_button, QMessageBox::No);
    QCOMPARE(db().get_ayar(QStringLiteral("kasa_bakiye")).toString(), stored);
    QCOMPARE(w.statusBar()->currentMessage(), notice);
    // The debts stay, so the pending line stays on the card.
    QCOMPARE(test::query(db(), "SELECT ceza_borcu FROM Ogrenciler WHERE ogrenci_id = ?", {student}),
             QStringList{"2.5"});
    // The closing tag directly after the number ties the match to the balance. The pending amount,
    // 2.5, is followed by a word and so cannot match.
    QVERIFY(w.lbl_dash_kasa->text().contains(QStringLiteral(">") + (stored == "0.0" ? "0.0" : "40.5") +
                                             "</span>"));
}

// The row number is the index in the menu as well as in the stack of pages. Lending and returning
// share page 3 and differ only in the field that gets the focus.
void TestDashboard::quick_actions_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("field");
    QTest::newRow("lend") << "⚡  Hızlı Ödünç Ver" << 3 << "odunc_ogrenci_no_giris";
    QTest::newRow("return") << "↩️  Hızlı İade Al" << 3 << "odunc_kitap_id_giris";
    QTest::newRow("new book") << "➕  Yeni Kitap Ekle" << 1 << "isbn_giris";
}

void TestDashboard::quick_actions() {
    QFETCH(QString, button);
    QFETCH(int, row);
    QFETCH(QString, field);
    AnaPencere& w = window();
    w.show();
    // hasFocus() is true only in an active window, so the wait for the focus would run out without
    // this one.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // Test data can hold a field's name but not a pointer into a window that is built later, so
    // the name is turned into the widget here. A name that matches neither of the first two falls
    // to the ISBN field.
    QWidget* target = field == "odunc_ogrenci_no_giris" ? static_cast<QWidget*>(w.odunc_ogrenci_no_giris)
                      : field == "odunc_kitap_id_giris" ? static_cast<QWidget*>(w.odunc_kitap_id_giris)
                                                        : static_cast<QWidget*>(w.isbn_giris);
    // The buttons are found by their visible text, so a changed caption fails at the check for
    // null and not in the click.
    QPushButton* clicked = nullptr;
    for (QPushButton* candidate : w.page_dashboard->findChildren<QPushButton*>())
        if (candidate->text() == button)
            clicked = candidate;
    QVERIFY(clicked);
    clicked->click();
    // The page changes at once; the field gets the focus a moment later.
    QCOMPARE(w.menu_list->currentRow(), row);
    QCOMPARE(w.content_area->currentIndex(), row);
    // The focus must not have moved yet; together with the wait below this shows that it is set
    // later, from the event loop.
    QVERIFY(!target->hasFocus());
    QTRY_VERIFY_WITH_TIMEOUT(target->hasFocus(), test::patience_ms);
}

// No refresh is called anywhere here: each desk action has to bring the counters up to date before
// it returns.
void TestDashboard::desk_actions_refresh_the_home_page() {
    test::insert(db(), test::StudentRow{1, "Ece", "Ak", "9-A"});
    test::insert(db(), test::CopyRow{"K1", QVariant(), "Kitap"});
    AnaPencere& w = window();
    // The desk is given the student's number, 101, not the row id 1 used in the insert.
    w.odunc_ogrenci_no_giris->setText(QStringLiteral("101"));
    w.odunc_kitap_id_giris->setText(QStringLiteral("K1"));
    w.islem_odunc_ver();
    QCOMPARE(w.lbl_dash_odunc->text(), QStringLiteral("1"));
    QCOMPARE(w.table_son_hareketler->rowCount(), 1);

    // The same field serves lending and returning, so the id is entered again before the return.
    w.odunc_kitap_id_giris->setText(QStringLiteral("K1"));
    w.islem_iade_al();
    QCOMPARE(w.lbl_dash_odunc->text(), QStringLiteral("0"));

    // Starts from an empty form, so only the fields set below take part in the save. The new book
    // joins K1 and raises the counter from 1 to 2.
    w.islem_temizle_kitap_formu();
    w.kitap_id_giris->setText(QStringLiteral("K2"));
    w.kitap_adi_giris->setText(QStringLiteral("Yeni Kitap"));
    w.isbn_giris->setText(QStringLiteral("9789750719387"));
    w.islem_kitap_kaydet();
    QCOMPARE(w.lbl_dash_kitap->text(), QStringLiteral("2"));
}

void TestDashboard::feedback_button_opens_the_dialog() {
    AnaPencere& w = window();
    QWidget* parent = nullptr;
    // The parent is noted while the dialog is open, and the hook then closes it as rejected, so
    // nothing is sent on.
    fixture->prompter->on_dialog = [&parent](QDialog& dialog) {
        parent = dialog.parentWidget();
        return QDialog::Rejected;
    };
    QPushButton* feedback = nullptr;
    for (QPushButton* candidate : w.page_dashboard->findChildren<QPushButton*>())
        if (candidate->text() == QStringLiteral("💡 Geliştiriciye Öneri"))
            feedback = candidate;
    QVERIFY(feedback);
    feedback->click();
    QCOMPARE(fixture->prompter->titles().last(), QStringLiteral("Geliştiriciye Öneri / Hata Bildirimi"));
    // The dialog belongs to the home page itself, not to the main window around it.
    QCOMPARE(parent, w.page_dashboard);
}

QTEST_MAIN(TestDashboard)
#include "tst_dashboard.moc"
