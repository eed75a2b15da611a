/*
 * Drives the discipline form and the two ledger history dialogs over a test database, some built
 * directly and some opened through the main window, and checks their labels, spoken summaries,
 * message boxes, stored rows and exported workbook. Each test makes its own Desk, which fixes the
 * clock, adds one student and builds the window, so no state passes between tests. Rows and
 * settings are written before a dialog is made, because the dialog takes its figures from the
 * database. Dialogs opened by the window reach the test through the prompter's on_dialog handler,
 * which has to be set before the call that opens them.
 */
#include "app/fines/disiplin_gecmisi_dialog.h"
#include "app/fines/disiplin_islem_dialog.h"
#include "core/clock.h"
#include "core/output.h"
#include "recording_announcer.h"
#include "support/circulation_rows.h"
#include "support/patience.h"
#include "support/raw_sql.h"
#include "support/xlsx_reader.h"
#include "window_fixture.h"

#include <QAccessible>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressDialog>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <QtTest>

#include <sqlite3.h>

using namespace test;

namespace {

// A Wednesday. The expected fine and ban texts are counted from this date, so moving it changes
// them.
const QDate today(2025, 3, 5);

struct Desk {
    Desk() {
        // The student goes in before build(), so he is already there when the window starts. He
        // has no debt and no ban, and some tests count on that: the form then opens with a payment
        // of 0.0.
        insert(*fixture.db,
               StudentRow{1, QStringLiteral("Ayşe"), QStringLiteral("Kaya"), QStringLiteral("10/A")});
        fixture.build();
    }
    // Writes past the application's own methods, so a test can store states such as a ban date in
    // the wrong format. The commit leaves no transaction open for the dialogs' own reads and
    // writes to run into.
    void sql(const QString& statement, const sql::Params& params = {}) {
        raw_conn(*fixture.db).execute(statement, params);
        raw_conn(*fixture.db).commit();
    }
    // The amount is a QVariant and not a double so that a test can also store text there, as the
    // "on lira" row does.
    void ledger(qint64 student, const QString& at, const QString& type, const QString& note, qint64 xp,
                const QVariant& tl) {
        sql(QStringLiteral("INSERT INTO DisiplinKayitlari (ogrenci_id, islem_tarihi, islem_tipi, aciklama, "
                           "xp_degeri, tl_degeri) VALUES (?, ?, ?, ?, ?, ?)"),
            {student, at, type, note, xp, tl});
    }
    // Runs the next dialog through `drive` and keeps what it showed.
    template <typename D> void on(std::function<void(D&)> drive) {
        // The handler keeps its own copy of drive, but what drive captures by reference must live
        // until the dialog has been opened. For the history that is read on a worker, that is
        // after the opening call has returned.
        fixture.prompter->on_dialog = [drive](QDialog& dialog) {
            // A dialog of another type passes undriven, and the test then finds its rows or title
            // still unset.
            if (auto* d = qobject_cast<D*>(&dialog))
                drive(*d);
            // The handler does not exec() the dialog, so this is the result drive left in it, or
            // Rejected, the initial value of a QDialog, if nothing closed it.
            return dialog.result();
        };
    }
    // Each cell's text, with "@colour" when it has a colour of its own.
    QStringList row(QTableView* table, int r) {
        QStringList out;
        const QAbstractItemModel* model = table->model();
        for (int c = 0; c < model->columnCount(); ++c) {
            const QModelIndex index = model->index(r, c);
            // A cell without a colour gives an invalid variant and gets no suffix: a fine reads
            // "+3.5 TL@#e67e22", an absent amount just "-".
            const QVariant colour = index.data(Qt::ForegroundRole);
            out << index.data().toString() +
                       (colour.isValid() ? u'@' + colour.value<QColor>().name() : QString());
        }
        return out;
    }
    // Must stay above fixture. Members are built in the order they are declared and destroyed in
    // reverse, so the database and the window start and end under the fixed time.
    core::ScopedClock clock{std::make_shared<core::FixedClock>(QDateTime(today, QTime(10, 0)))};
    WindowFixture fixture;
};

} // namespace

class TestDisciplineDialogs : public QObject {
    Q_OBJECT

private slots:
    void form_reads_the_student_data();
    void form_reads_the_student();
    void form_shows_the_growing_fine();
    void the_keys_come_back_to_the_opener_data();
    void the_keys_come_back_to_the_opener();
    void nothing_entered_keeps_the_dialog_open();
    void failing_write_shows_no_success();
    void pardon_asks_first();
    void student_history_shows_his_rows();
    void all_students_history_and_workbook();
    void empty_ledger_is_not_exported();
    void a_workbook_that_cannot_be_written_is_told();
    void an_unreadable_ledger_opens_empty();
};

void TestDisciplineDialogs::form_reads_the_student_data() {
    // The first two columns and durum are stored as they stand, null included; the others are what
    // the form must make of them.
    QTest::addColumn<QVariant>("debt");
    QTest::addColumn<QVariant>("ban_end");
    QTest::addColumn<QString>("debt_text");
    QTest::addColumn<double>("preset");
    QTest::addColumn<QString>("ban_text");
    QTest::addColumn<QString>("durum");
    QTest::addColumn<QString>("spoken"); // after "Ayşe Kaya için disiplin ve ceza işlemleri. "
    // The payment box starts at the debt but stops at 1000.0. A debt of 1250.5 is still shown and
    // spoken in full.
    QTest::newRow("large debt") << QVariant(1250.5) << QVariant() << "1250.5" << 1000.0 << "Yok"
                                << "Aktif"
                                << "Ödenmemiş sabit borç: 1250.5 TL. Mahrumiyet: yok.";
    QTest::newRow("whole debt, ban tomorrow")
        << QVariant(10.0) << QVariant("2025-03-06") << "10.0" << 10.0 << "06.03.2025"
        << "Aktif"
        << "Ödenmemiş sabit borç: 10.0 TL. Mahrumiyet: 06.03.2025 tarihine kadar.";
    // The end date itself is already free: on 2025-03-05 a ban ending that day reads "Yok", while
    // the row above, ending one day later, still shows its date.
    QTest::newRow("ban ending today") << QVariant(0.0) << QVariant("2025-03-05") << "0.0" << 0.0 << "Yok"
                                      << "Aktif"
                                      << "Ödenmemiş sabit borç: 0.0 TL. Mahrumiyet: yok.";
    // A null debt counts as 0.0, and a ban date that is not in year-month-day form counts as no
    // ban.
    QTest::newRow("unreadable ban") << QVariant() << QVariant("06.03.2025") << "0.0" << 0.0 << "Yok"
                                    << "Aktif"
                                    << "Ödenmemiş sabit borç: 0.0 TL. Mahrumiyet: yok.";
    // An archived student who still owes is shown by name with his points.
    QTest::newRow("archived student") << QVariant(12.5) << QVariant() << "12.5" << 12.5 << "Yok"
                                      << "Arsiv"
                                      << "Ödenmemiş sabit borç: 12.5 TL. Mahrumiyet: yok.";
}

void TestDisciplineDialogs::form_reads_the_student() {
    QFETCH(QVariant, debt);
    QFETCH(QVariant, ban_end);
    QFETCH(QString, debt_text);
    QFETCH(double, preset);
    QFETCH(QString, ban_text);
    QFETCH(QString, durum);
    Desk d;
    d.sql(QStringLiteral("UPDATE Ogrenciler SET ceza_borcu = ?, mahrumiyet_bitis = ?, xp = 35, durum = ? "
                         "WHERE ogrenci_id = 1"),
          {debt, ban_end, durum});
    DisiplinIslemDialog dialog(*d.fixture.db, 1);
    QCOMPARE(dialog.findChildren<QGroupBox*>().first()->title(), QStringLiteral("Öğrenci Özeti: Ayşe Kaya"));
    QStringList values;
    // The rich text labels hold the figures, so the filter drops the captions and leaves debt,
    // points and ban in that order.
    for (QLabel* label : dialog.findChildren<QGroupBox*>().first()->findChildren<QLabel*>())
        if (label->textFormat() == Qt::RichText)
            values << QTextDocumentFragment::fromHtml(label->text()).toPlainText();
    QCOMPARE(values, (QStringList{debt_text + QStringLiteral(" TL"), QStringLiteral("35 XP"), ban_text}));
    QCOMPARE(dialog.giris_tl->value(), preset);

    // Opening says whose dialog it is and what is owed, and the dialog describes itself so.
    QFETCH(QString, spoken);
    const QString summary = QStringLiteral("Ayşe Kaya için disiplin ve ceza işlemleri. ") + spoken;
    // Installed before show(), since showing the dialog is what sets off the speech. The text may
    // come only from the event loop, hence the wait.
    const ScopedAnnouncer announcer;
    dialog.show();
    QTRY_COMPARE_WITH_TIMEOUT(announcer.recorder->texts(), QStringList{summary}, patience_ms);
    QCOMPARE(announcer.recorder->announced.first().first, &dialog);
    QCOMPARE(QAccessible::queryAccessibleInterface(&dialog)->text(QAccessible::Description), summary);
}

void TestDisciplineDialogs::form_shows_the_growing_fine() {
    Desk d;
    // Turned on before the dialog is made, so that the late loan below builds up a fine. This
    // dialog is never shown: its label and description must be complete when the constructor
    // returns.
    d.fixture.db->set_ayar(QStringLiteral("ceza_master_switch"), QStringLiteral("1"));
    insert(*d.fixture.db, CopyRow{"K1", QString(), "Çalıkuşu", {}, {}, STATUS_ODUNC_VERILDI});
    // Due on Monday 24 February. The working days after it are 25 to 28 February and 3 to 5 March,
    // today included: 4 + 3 = 7, at 1.0 TL each.
    insert(*d.fixture.db, LoanRow{1, "K1", 1, "2025-02-10", "2025-02-24"});
    DisiplinIslemDialog dialog(*d.fixture.db, 1);
    QString shown;
    for (QLabel* label : dialog.findChildren<QGroupBox*>().first()->findChildren<QLabel*>())
        if (label->text().contains(QStringLiteral("Kitap tesliminde")))
            shown = QTextDocumentFragment::fromHtml(label->text()).toPlainText();
    // Seven working days late at the default rate, no ban days by default.
    QCOMPARE(shown, QStringLiteral("7.0 TL (Kitap tesliminde eklenecektir)"));
    QCOMPARE(dialog.accessibleDescription(),
             QStringLiteral("Ayşe Kaya için disiplin ve ceza işlemleri. Ödenmemiş sabit borç: 0.0 TL. İade "
                            "edilmemiş kitapların cezası: 7.0 TL. Mahrumiyet: yok."));
}

void TestDisciplineDialogs::the_keys_come_back_to_the_opener_data() {
    QTest::addColumn<bool>("box_first");
    QTest::newRow("box closes, then the dialog") << true;
    QTest::newRow("dialog closes, then the box") << false;
}

// However the dialog and its success box close, the window that opened it is active again and
// its focused widget has the keys.
void TestDisciplineDialogs::the_keys_come_back_to_the_opener() {
    QFETCH(bool, box_first);
    Desk d;
    d.fixture.db->set_ayar(QStringLiteral("ceza_master_switch"), QStringLiteral("1"));
    d.sql(QStringLiteral("UPDATE Ogrenciler SET ceza_borcu = 5 WHERE ogrenci_id = 1"));
    AnaPencere& w = *d.fixture.window;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // The list must really hold the focus before the dialog opens, or the last check would expect
    // the keys in a widget that never had them.
    w.menu_list->setFocus();
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(w.menu_list), patience_ms);
    w.secili_ogrenci_id = 1;
    // Where the window system may hand the activation once both are gone: neither of them, and
    // not the opener either.
    QWidget elsewhere;
    // Runs inside islem_ogrenci_affet(), so capturing the locals by reference is enough. Real
    // windows are shown because activation is what is tested, and each wait that fails ends the
    // handler with Rejected.
    d.fixture.prompter->on_dialog = [&](QDialog& dialog) {
        dialog.show();
        dialog.activateWindow();
        if (!QTest::qWaitForWindowActive(&dialog))
            return int(QDialog::Rejected);
        // The parent is whichever window is still open under the box: the dialog if the box closes
        // first, the opener if the dialog is closed before the box appears.
        QMessageBox box(QMessageBox::Information, QStringLiteral("Başarılı"), QString(), QMessageBox::Ok,
                        box_first ? static_cast<QWidget*>(&dialog) : &w);
        if (!box_first)
            dialog.done(QDialog::Accepted);
        box.show();
        box.activateWindow();
        if (!QTest::qWaitForWindowActive(&box))
            return int(QDialog::Rejected);
        box.close();
        if (box_first)
            dialog.done(QDialog::Accepted);
        // With this window active, the opener can only end up active if something brings it back.
        // It is declared outside the handler because it has to be still open when the handler
        // returns.
        elsewhere.show();
        elsewhere.activateWindow();
        if (!QTest::qWaitForWindowActive(&elsewhere))
            return int(QDialog::Rejected);
        return int(QDialog::Accepted);
    };
    w.islem_ogrenci_affet();
    QCOMPARE(d.fixture.prompter->titles(), QStringList{"Disiplin ve Ceza İşlemleri"});
    // Activation is asynchronous and needs the wait. An activated window gives the focus back to
    // the child that last had it, so the focus is compared at once.
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), &w, patience_ms);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.menu_list));
}

void TestDisciplineDialogs::nothing_entered_keeps_the_dialog_open() {
    Desk d;
    DisiplinIslemDialog dialog(*d.fixture.db, 1);
    // A note alone is no entry. The student owes nothing, so the payment box stands at 0.0 and
    // there is no amount to apply.
    dialog.giris_aciklama->setText(QStringLiteral("yalnız not"));
    dialog.btn_uygula->click();
    QCOMPARE(d.fixture.prompter->shown.last().title, QStringLiteral("Uyarı"));
    // Rejected is also the value of a dialog that nothing has closed, so this shows only that it
    // was not accepted; the count below shows that the note was not stored.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(query(*d.fixture.db, QStringLiteral("SELECT COUNT(*) FROM DisiplinKayitlari")),
             QStringList{"0"});
}

void TestDisciplineDialogs::failing_write_shows_no_success() {
    Desk d;
    DisiplinIslemDialog dialog(*d.fixture.db, 1);
    dialog.giris_mah->setValue(3);
    // SQLite asks the authorizer while it prepares a statement, and a denial makes the preparation
    // fail. Only an update of the ban column is refused. The hook belongs to one connection, so it
    // works because the dialog writes through the same handle that raw_conn() gives.
    sqlite3_set_authorizer(
        raw_conn(*d.fixture.db).handle(),
        [](void*, int action, const char*, const char* column, const char*, const char*) {
            // For an update, the second string is the column name. Other actions may pass null
            // there, so it is tested before the comparison.
            return action == SQLITE_UPDATE && column && qstrcmp(column, "mahrumiyet_bitis") == 0 ? SQLITE_DENY
                                                                                                 : SQLITE_OK;
        },
        nullptr);
    dialog.btn_uygula->click();
    // Removed before any other query, so the checks and the teardown meet a normal connection.
    sqlite3_set_authorizer(raw_conn(*d.fixture.db).handle(), nullptr, nullptr);
    QStringList titles;
    for (const auto& shown : d.fixture.prompter->shown)
        titles << shown.kind + u':' + shown.title;
    // The whole list is compared: one error box, and no success box before or after it.
    QCOMPARE(titles, QStringList{QStringLiteral("critical:Hata")});
    QVERIFY(d.fixture.prompter->shown.last().text.contains(QStringLiteral("Uzaklaştırma")));
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

void TestDisciplineDialogs::pardon_asks_first() {
    Desk d;
    d.sql(QStringLiteral("UPDATE Ogrenciler SET ceza_borcu = 9, mahrumiyet_bitis = '2025-04-01'"));
    DisiplinIslemDialog dialog(*d.fixture.db, 1);
    // A pardon ignores the amounts typed into the form: these 40 points show up neither in xp nor
    // in the ledger row, where both amounts are 0.
    dialog.giris_xp->setValue(40);
    // Answers are used in the order the questions come. After the No the question is the last box
    // shown and the debt is still 9; after the Yes a success box follows it.
    d.fixture.prompter->answers = {QMessageBox::No, QMessageBox::Yes};
    dialog.btn_affet->click();
    QCOMPARE(d.fixture.prompter->shown.last().title, QStringLiteral("Onay"));
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(query(*d.fixture.db, QStringLiteral("SELECT ceza_borcu FROM Ogrenciler")), QStringList{"9"});
    dialog.btn_affet->click();
    QCOMPARE(d.fixture.prompter->shown.last().title, QStringLiteral("Başarılı"));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(query(*d.fixture.db, QStringLiteral("SELECT ceza_borcu, mahrumiyet_bitis, xp FROM Ogrenciler")),
             QStringList{"0|<null>|0"});
    QCOMPARE(query(*d.fixture.db,
                   QStringLiteral("SELECT islem_tipi, xp_degeri, tl_degeri FROM DisiplinKayitlari")),
             QStringList{"Cezalar Affedildi|0|0"});
}

void TestDisciplineDialogs::student_history_shows_his_rows() {
    Desk d;
    d.ledger(1, "2025-03-01 09:00:00", "Otomatik Ceza", "gecikme", 0, 3.5);
    d.ledger(1, "2025-03-02 09:00:00", "Ödeme Alındı", "elden", 0, 3.5);
    AnaPencere& w = d.fixture.window.operator*();
    w.secili_ogrenci_id = 1;
    // The stray blanks must not reach the title, which reads "Ayşe Kaya" with a single space.
    w.ogr_ad_giris->setText(QStringLiteral(" Ayşe"));
    w.ogr_soyad_giris->setText(QStringLiteral("Kaya "));
    QStringList rows;
    QString title;
    d.on<DisiplinGecmisiDialog>([&](DisiplinGecmisiDialog& dialog) {
        title = dialog.windowTitle();
        for (int r = 0; r < dialog.tablo->model()->rowCount(); ++r)
            rows << d.row(dialog.tablo, r).join(u'|');
    });
    // This dialog opens inside the call, so the title and rows can be checked without a wait.
    w.islem_disiplin_gecmisi_goster();
    QCOMPARE(title, QStringLiteral("Disiplin Sicili - Ayşe Kaya"));
    // Newest first. The type decides the column for the same 3.5: a payment goes to the last one
    // in green, an automatic fine to the one before it with a plus sign in orange.
    QCOMPARE(rows, (QStringList{"2025-03-02 09:00:00|Ödeme Alındı|elden|-|-|3.5 TL@#27ae60",
                                "2025-03-01 09:00:00|Otomatik Ceza|gecikme|-|+3.5 TL@#e67e22|-"}));
}

void TestDisciplineDialogs::all_students_history_and_workbook() {
    Desk d;
    // Lets the ledger hold an entry for student 99, who does not exist. It must still be listed,
    // with number and name left blank.
    d.sql(QStringLiteral("PRAGMA foreign_keys = OFF"));
    // The rows go in as 1, 3 and 2 March, so the expected order cannot come from insertion. The
    // notes begin with =, @ and -, which spreadsheet programs can take for the start of a formula.
    d.ledger(1, "2025-03-01 09:00:00", "Otomatik Ceza", "=1+1", 0, 3.5);
    d.ledger(99, "2025-03-03 09:00:00", "Toplu Disiplin/Tahsilat İşlemi", "@silinmiş", 120, 25.0);
    // An amount that is not a number: the table shows its text without colour in the fine column,
    // and the workbook gets 0.
    d.ledger(1, "2025-03-02 09:00:00", "Kayıp Kitap Bedeli", "-bozuk", 0, QStringLiteral("on lira"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sicil.xlsx"));
    d.fixture.prompter->save_path = path;
    QStringList rows;
    d.on<TumDisiplinGecmisiDialog>([&](TumDisiplinGecmisiDialog& dialog) {
        for (int r = 0; r < dialog.tablo->model()->rowCount(); ++r)
            rows << d.row(dialog.tablo, r).join(u'|');
        // The export finishes within click(), so its message and the file are checked below
        // without another wait.
        dialog.btn_excel->click();
    });
    d.fixture.window->islem_tum_disiplin_loglarini_goster();
    QTRY_VERIFY_WITH_TIMEOUT(!rows.isEmpty(), patience_ms); // read on the window's worker

    QCOMPARE(rows, (QStringList{"2025-03-03 09:00:00|||Toplu Disiplin/Tahsilat İşlemi|@silinmiş|-120 "
                                "XP@#c0392b|-|25.0 TL@#27ae60",
                                "2025-03-02 09:00:00|101|Ayşe Kaya|Kayıp Kitap Bedeli|-bozuk|-|on lira|-",
                                "2025-03-01 09:00:00|101|Ayşe Kaya|Otomatik Ceza|=1+1|-|+3.5 TL@#e67e22|-"}));
    QCOMPARE(d.fixture.prompter->shown.last().text,
             QStringLiteral("Kayıtlar başarıyla excel'e kaydedildi:\n") + path);
    const QList<SheetCells> sheets = read_xlsx(path);
    QCOMPARE(sheets.size(), 1);
    // The prefixes tell text cells from numbers. The notes stay text, so =1+1 is kept as written.
    // Amounts lose sign and unit: "-120 XP" on the screen is 120 here, and "-" is 0.
    QCOMPARE(sheets.first().rows,
             (QList<QStringList>{{"s:İşlem Tarihi", "s:Okul No", "s:Öğrenci Ad Soyad", "s:İşlem Türü",
                                  "s:Açıklama", "s:Silinen XP", "s:Kesilen Ceza (Borç Yansıması)",
                                  "s:Alınan Ödeme (Tahsilat / Kasaya Giren)"},
                                 {"s:2025-03-03 09:00:00", "", "", "s:Toplu Disiplin/Tahsilat İşlemi",
                                  "s:@silinmiş", "n:120", "n:0", "n:25"},
                                 {"s:2025-03-02 09:00:00", "s:101", "s:Ayşe Kaya", "s:Kayıp Kitap Bedeli",
                                  "s:-bozuk", "n:0", "n:0", "n:0"},
                                 {"s:2025-03-01 09:00:00", "s:101", "s:Ayşe Kaya", "s:Otomatik Ceza",
                                  "s:=1+1", "n:0", "n:3.5", "n:0"}}));
}

// The worker's read failing is told as the window's own read failing was: a printed line and the
// dialog open without rows.
void TestDisciplineDialogs::an_unreadable_ledger_opens_empty() {
    Desk d;
    d.sql(QStringLiteral("DROP TABLE DisiplinKayitlari"));
    const core::OutputCapture output;
    // Tells a dialog that never opened from one that opened empty. Starting at 0, the wait below
    // would pass at once.
    int shown_rows = -1;
    d.on<TumDisiplinGecmisiDialog>(
        [&](TumDisiplinGecmisiDialog& dialog) { shown_rows = dialog.tablo->model()->rowCount(); });
    d.fixture.window->islem_tum_disiplin_loglarini_goster();
    QTRY_COMPARE_WITH_TIMEOUT(shown_rows, 0, patience_ms);
    QCOMPARE(output.printed().size(), 1);
    QVERIFY2(output.printed().first().startsWith(QStringLiteral("Tüm disiplin kaydı getirme hatası: ")),
             qPrintable(output.printed().first()));
}

void TestDisciplineDialogs::empty_ledger_is_not_exported() {
    Desk d;
    TumDisiplinGecmisiDialog dialog(*d.fixture.db);
    dialog.btn_excel->click();
    QStringList kinds;
    for (const auto& shown : d.fixture.prompter->shown)
        kinds << shown.kind + u':' + shown.text;
    // One warning and no "save" entry: without rows the export stops before it asks for a path.
    QCOMPARE(kinds, QStringList{QStringLiteral("warning:Dışa aktarılacak kayıt bulunmuyor.")});
}

// The workbook is written on a worker: what it threw there is told here, and no file is left.
void TestDisciplineDialogs::a_workbook_that_cannot_be_written_is_told() {
    Desk d;
    // One row gets the export past the warning for an empty ledger and on to the writing.
    d.ledger(1, "2025-03-01 09:00:00", "Otomatik Ceza", "gecikme", 0, 3.5);
    QTemporaryDir dir;
    // The folder yok is never made, so the path is accepted by the prompter but the file cannot be
    // created.
    const QString path = dir.filePath(QStringLiteral("yok/sicil.xlsx"));
    d.fixture.prompter->save_path = path;
    TumDisiplinGecmisiDialog dialog(*d.fixture.db);
    dialog.btn_excel->click();
    QStringList kinds;
    for (const auto& shown : d.fixture.prompter->shown)
        kinds << shown.kind;
    QCOMPARE(kinds, (QStringList{QStringLiteral("save"), QStringLiteral("critical")}));
    QVERIFY2(d.fixture.prompter->shown.last().text.startsWith(QStringLiteral("Dışa aktarma hatası: ")),
             qPrintable(d.fixture.prompter->shown.last().text));
    QVERIFY(!QFileInfo::exists(path));
    // A failed write must also clear away its progress dialog, which would otherwise remain as a
    // child.
    QVERIFY(!dialog.findChild<QProgressDialog*>());
}

QTEST_MAIN(TestDisciplineDialogs)
#include "tst_discipline_dialogs.moc"
