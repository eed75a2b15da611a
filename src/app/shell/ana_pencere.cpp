/*
 * Builds the main window, moves between its pages from the side menu and closes it with a backup.
 * The constructor works in a fixed order: services and settings, the first password, the duty
 * role, the sidebar, the pages, and only then the first texts, the role's restrictions and the
 * first menu row. Menu and stack are tied by index: a list row leads to the entry of menu_rows()
 * at the same place, whose target is either a page or an action. Threads that are direct children
 * of the window are stopped before the exit backup and before the window is destroyed.
 */
#include "app/shell/ana_pencere.h"

#include "app/admin/sifre_belirle_dialog.h"
#include "app/shell/caret_before_focus.h"
#include "app/shell/key_notice.h"
#include "app/shell/long_work.h"
#include "app/shell/menu_rows.h"
#include "app/shell/prompter.h"
#include "app/shell/read_worker.h"
#include "app/shell/safe_focus.h"
#include "app/shell/side_menu_list.h"
#include "app/shell/toast_notifier.h"
#include "app/update/guncelleme_ajan.h"
#include "app/update/indirme_ajan.h"
#include "core/output.h"
#include "core/py_text.h"
#include "db/database_manager.h"
#include "pages/books_tab.h"
#include "pages/bulk_ops_tab.h"
#include "pages/button_style.h"
#include "pages/charts_page.h"
#include "pages/dashboard_tab.h"
#include "pages/leaderboard_tab.h"
#include "pages/loans_tab.h"
#include "pages/reports_tab.h"
#include "pages/students_tab.h"
#include "rules/loan_settings.h"
#include "rules/program_settings.h"
#include "services/admin_password.h"
#include "services/book_service.h"
#include "services/loan_service.h"
#include "services/student_service.h"

#include <QCloseEvent>
#include <QProgressDialog>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QThread>

namespace {

const QString menu_style = QStringLiteral(
    "QListWidget { border: none; background-color: transparent; outline: none; }\n"
    "QListWidget::item { padding: 15px; font-size: 14px; border-bottom: 1px solid #34495e; color: #ecf0f1; "
    "}\n"
    "QListWidget::item:selected { background-color: #3498db; color: white; border-left: 5px solid white; }\n"
    "QListWidget::item:hover { background-color: #34495e; }");

// Only a password that is truly absent opens the first-password dialog: when the settings
// cannot be read, offering it would let anyone at the desk replace the stored password.
bool admin_password_missing(DatabaseManager& db) {
    try {
        const auto stored = db.read_ayar(admin_password::setting_key);
        // A setting with no row and a row holding none both count as absent.
        return !stored || core::is_none(*stored);
    } catch (const std::exception& e) {
        core::log_ignored_error(e);
        return false;
    }
}

} // namespace

// The shared state is a virtual base of the page contracts: the window, as the most derived
// class, builds it.
AnaPencere::AnaPencere(DatabaseManager& db_manager) : SharedState(db_manager), QMainWindow(nullptr) {
    new CaretBeforeFocus(this);
    service_loan = std::make_unique<LoanService>(db);
    service_book = std::make_unique<BookService>(db);
    service_student = std::make_unique<StudentService>(db);

    setWindowTitle(QStringLiteral("SELVOR - Diveverov Yönetim Sistemi ") + VERSION);
    resize(1280, 720);
    // Read before the pages are built, so the loan days and the other cached settings already hold
    // values when page code first runs.
    _load_app_settings_from_config();

    // First run: the administrator password must be set before the window is seen. However the
    // dialog ends, the window opens in duty mode; it asks again at the next start.
    if (admin_password_missing(db)) {
        SifreBelirleDialog dialog(db, this);
        prompter().exec(dialog);
    }
    // The key made for a new database is told about once, on the start that made it.
    if (db.key_source())
        key_notice::tell_if_new(this, *db.key_source());
    // Set before _build_sidebar, whose last step draws the login button for the current role.
    yetki_seviyesi = role::NOBETCI;

    auto* central = new QWidget;
    setCentralWidget(central);
    _build_live_region();
    main_layout = new QHBoxLayout(central);
    main_layout->setContentsMargins(0, 0, 0, 0);
    main_layout->setSpacing(0);
    _build_sidebar();

    content_area = new QStackedWidget;
    // A style sheet without a selector also reaches the child widgets, so the pages take this
    // background unless they set their own.
    content_area->setStyleSheet(QStringLiteral("background-color: #ecf0f1;"));
    _build_pages();
    _start_preset_day_timer();
    main_layout->addWidget(sidebar_container);
    main_layout->addWidget(content_area);
    // A second name for the same stack, not another widget.
    sekme_yapisi = content_area;

    statusBar()->showMessage(QStringLiteral("Sistem Hazır"));
    statusBar()->setStyleSheet(QStringLiteral("font-size: 14px; padding: 5px;"));
    goster_karsilama_mesaji();
    // This and the next call write to widgets the pages publish, so both must stay after
    // _build_pages.
    islem_dashboard_guncelle();
    ui_kisitlamalarini_uygula();
    // The list has no current row until now, so this emits currentRowChanged and sayfa_degistir
    // shows the first row's page. It needs the finished stack.
    menu_list->setCurrentRow(0);
    // The target is worked out when the focus is due, not now, so it follows whichever page is
    // then on screen; a page without a tab stop leaves the focus to the menu.
    new FocusAfterActivation(this, [this]() -> QWidget* {
        QWidget* on_page = first_tab_stop(content_area->currentWidget());
        return on_page ? on_page : menu_list;
    });

    guncelleme_zamanlayicisi = new QTimer(this);
    guncelleme_zamanlayicisi->setSingleShot(true);
    connect(guncelleme_zamanlayicisi, &QTimer::timeout, this, [this] { otomatik_guncelleme_denetle(false); });
    guncelleme_zamanlayicisi->start(3000);
}

AnaPencere::~AnaPencere() {
    // Needed here as well as in closeEvent, because the update exit accepts the close without
    // stopping workers. After an ordinary exit the threads have already finished and the wait
    // returns at once.
    _stop_workers();
    // The pages go while the window is whole: a field losing the focus as the window goes away
    // finishes its editing, and its handler must not find the window half destroyed.
    delete takeCentralWidget();
    // The pointer is a QPointer, so a toast that has already deleted itself reads as null and
    // nothing is deleted twice.
    delete toast;
}

void AnaPencere::_stop_workers() {
    // Only threads parented directly to the window are found; one owned by a page or a dialog
    // would have to be stopped by its owner.
    const QList<QThread*> workers = findChildren<QThread*>(Qt::FindDirectChildrenOnly);
    for (QThread* worker : workers)
        worker->requestInterruption();
    // Waiting starts after every worker has been asked, so they wind down side by side: three
    // needing 1, 2 and 3 seconds take about 3, not 6. The wait has no time limit and blocks the
    // interface until each thread's run ends.
    for (QThread* worker : workers)
        worker->wait();
}

ReadWorker& AnaPencere::_read_worker(ReadWorker*& worker) {
    // `worker` is a reference to the caller's member, so the new object is stored there and later
    // calls reuse it.
    if (!worker)
        worker = new ReadWorker(db.reader_opener(), this);
    return *worker;
}

void AnaPencere::_build_live_region() {
    _erisebilir_anons_label = new QLabel(this);
    _erisebilir_anons_label->setObjectName(QStringLiteral("erisebilirAnonsLabel"));
    // Plain text keeps a message containing characters such as < from being read as markup.
    _erisebilir_anons_label->setTextFormat(Qt::PlainText);
    _erisebilir_anons_label->setAccessibleName(QString());
    _erisebilir_anons_label->setAccessibleDescription(QStringLiteral("Ekran okuyucu canlı bildirim alanı"));
    _erisebilir_anons_label->setFocusPolicy(Qt::NoFocus);
    _erisebilir_anons_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The label is made unnoticeable by its size and colours instead of being hidden, since a
    // hidden widget is reported to screen readers as invisible.
    _erisebilir_anons_label->setGeometry(0, 0, 1, 1);
    _erisebilir_anons_label->setStyleSheet(
        QStringLiteral("color: transparent; background: transparent; border: none; padding: 0; margin: 0;"));
    _erisebilir_anons_label->lower();
}

void AnaPencere::_build_sidebar() {
    sidebar_container = new QFrame;
    sidebar_container->setStyleSheet(QStringLiteral("background-color: #2c3e50; color: white;"));
    sidebar_container->setFixedWidth(220);
    sidebar_layout = new QVBoxLayout(sidebar_container);

    auto* title = new QLabel(QStringLiteral("SELVOR\nKÜTÜPHANE"));
    title->setFont(QFont(QStringLiteral("Segoe UI"), 16, QFont::Bold));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("margin-top: 20px; margin-bottom: 20px; color: #ecf0f1;"));
    sidebar_layout->addWidget(title);

    auto* side_menu = new SideMenuList;
    menu_list = side_menu;
    menu_list->setStyleSheet(menu_style);
    // Rows are added in the order of menu_rows() because both menu handlers use the list's row
    // number as an index into it.
    for (const MenuRow& row : menu_rows())
        menu_list->addItem(row.text);
    // Moving the selection shows pages, while choosing a row runs actions, so arrowing past an
    // action row opens no dialog. No row may be selected here yet: sayfa_degistir uses
    // content_area, which is created after the sidebar.
    connect(menu_list, &QListWidget::currentRowChanged, this, &AnaPencere::sayfa_degistir);
    connect(side_menu, &SideMenuList::rowChosen, this, &AnaPencere::menu_satiri_secildi);
    sidebar_layout->addWidget(menu_list);

    btn_admin_login = new QPushButton(QStringLiteral("🔒 Yönetici Girişi"));
    btn_admin_login->setCursor(Qt::PointingHandCursor);
    connect(btn_admin_login, &QPushButton::clicked, this, &AnaPencere::toggle_admin_mode);
    sidebar_layout->addWidget(btn_admin_login);

    auto* version = new QLabel(VERSION);
    version->setAlignment(Qt::AlignCenter);
    version->setStyleSheet(QStringLiteral("color: #95a5a6; font-size: 10px; margin-bottom: 10px;"));
    sidebar_layout->addWidget(version);
    update_role_button();
}

// The pages go into the stack in the order of StackPage, which the menu rows name.
void AnaPencere::_build_pages() {
    page_dashboard = new DashboardTab(this);
    page_kitaplar = new BooksTab(this);
    page_ogrenciler = new StudentsTab(this);
    page_odunc = new LoansTab(this);
    page_istatistik = new ReportsTab(this);
    page_toplu = new BulkOpsTab(this);
    page_ayarlar_dummy = _build_settings_page();
    page_liderlik = new LeaderboardTab(this);
    page_grafik = istatistik_sekmesi_olustur(this);
    // addWidget numbers the pages by call order, from page_dashboard at 0 to page_grafik at 8, and
    // sayfa_degistir casts a StackPage to that number. A page inserted midway shifts all those
    // after it, so the enum must change with this list.
    for (QWidget* page : std::initializer_list<QWidget*>{page_dashboard, page_kitaplar, page_ogrenciler,
                                                         page_odunc, page_istatistik, page_toplu,
                                                         page_ayarlar_dummy, page_liderlik, page_grafik})
        content_area->addWidget(page);
    // A book list left behind by desk actions while its page was hidden is read on arrival.
    connect(content_area, &QStackedWidget::currentChanged, this, [this] {
        if (_book_list_outdated)
            _refresh_book_list_when_shown();
    });
}

// The settings live in a dialog, so their place in the stack holds just a button that opens it
// through ac_ayarlar.
QWidget* AnaPencere::_build_settings_page() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* open_settings = new QPushButton(QStringLiteral("Ayarlar Menüsünü Aç"));
    open_settings->setFixedSize(200, 50);
    open_settings->setCursor(Qt::PointingHandCursor);
    open_settings->setStyleSheet(coloured_button_style(QStringLiteral(
        "background-color: #3498db; color: white; font-size: 14px; font-weight: bold; border-radius: 5px;")));
    connect(open_settings, &QPushButton::clicked, this, &AnaPencere::ac_ayarlar);
    layout->addWidget(open_settings, 0, Qt::AlignCenter);
    return page;
}

void AnaPencere::_load_app_settings_from_config() {
    try {
        varsayilan_odunc_gunu = services::loan_settings::loan_days(db);
        google_books_api_key = services::program_settings::google_books_api_key(db);
        demirbas_on_eki = services::program_settings::demirbas_on_eki(db);
    } catch (const std::exception& e) {
        core::print_line(QStringLiteral("Ayarlar yüklenirken hata: ") + core::error_text(e));
        // All three values fall back together, even those already read: if the loan days came back
        // as 21 and reading the key then throws, the days return to 15.
        varsayilan_odunc_gunu = 15;
        google_books_api_key = QString();
        demirbas_on_eki = QStringLiteral("SLV");
    }
}

void AnaPencere::sayfa_degistir(int index) {
    // Qt reports -1 when the list has no current row.
    if (index < 0 || index >= menu_rows().size())
        return;
    // An action row leaves the page on screen; its dialog waits until the row is chosen.
    const MenuRow& row = menu_rows()[index];
    const auto* page = std::get_if<StackPage>(&row.target);
    if (!page)
        return;
    // The page is switched before on_show runs, so a refresh that depends on its page being on
    // screen finds it there.
    content_area->setCurrentIndex(static_cast<int>(*page));
    if (row.on_show)
        row.on_show(*this);
}

void AnaPencere::menu_satiri_secildi(int index) {
    if (index < 0 || index >= menu_rows().size())
        return;
    const MenuRow& row = menu_rows()[index];
    // Page rows are passed over because sayfa_degistir has already run their on_show when the
    // selection moved; running it here too would do the work twice.
    if (std::holds_alternative<MenuAction>(row.target) && row.on_show)
        row.on_show(*this);
}

void AnaPencere::goster_karsilama_mesaji() {
    // The message clears after 5000 ms, or sooner if another one replaces it.
    statusBar()->showMessage(QStringLiteral("SELVOR Pelmar ") + VERSION + QStringLiteral(" Hazır"), 5000);
}

void AnaPencere::closeEvent(QCloseEvent* event) {
    // Long work (a compaction, a package, certificates being recorded) finishes first: the
    // connection closes with the exit backup, and its steps would find it closed.
    if (LongWork::running()) {
        LongWork::close_when_done(*this);
        event->ignore();
        return;
    }
    // Checked after the long work, so an update exit waits for that too, but before the question
    // and the backup, which it skips.
    if (_guncelleme_kapanisi) {
        event->accept();
        return;
    }
    const auto answer = prompter().question(
        this, QStringLiteral("Çıkış"),
        QStringLiteral("Programdan çıkmak istediğinize emin misiniz?\nÇıkarken veritabanı yedeklenecektir."),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    // Any answer other than Yes keeps the window open, with the workers and the connection
    // untouched.
    if (answer != QMessageBox::Yes) {
        event->ignore();
        return;
    }
    // Stopped before the connection closes, so no worker of the window is still reading the
    // database while it is being backed up.
    _stop_workers();
    // A failed backup is reported but does not hold the window open; the close is accepted either
    // way.
    if (!db.close_and_backup())
        prompter().warning(this, QStringLiteral("Yedekleme Hatası"),
                           QStringLiteral("Veritabanı yedeklenirken bir hata oluştu."));
    event->accept();
}
