#pragma once

#include "db/sql.h"
#include "pages/page_host.h"
#include "services/report_service.h"
#include "services/service_result.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class BookService;
class BookSheetImport;
class QProgressDialog;
class ReadWorker;
class BooksTab;
class BulkOpsTab;
class ChartsPage;
class DashboardTab;
class BookInfoFetcher;
class BulkImageProcessor;
class QProgressDialog;
class SerialLookupThread;
struct IntakeLookupSources;
class InventoryNumbers;
namespace intake {
struct BulkReviewRow;
struct SerialLookupRow;
} // namespace intake
class ImageDownloader;
namespace catalogue {
class BookInfo;
class MasterCatalogClient;
} // namespace catalogue
class LeaderboardTab;
class LoanService;
class LoansTab;
class ReportsTab;
class StudentService;
class StudentsTab;
class ToastNotifier;
class GuncellemeAjan;
class IndirmeAjan;
class QProgressDialog;
class QTemporaryDir;
namespace services {
struct RosterSyncRow;
} // namespace services
class PDFImportThread;
namespace roster {
struct StudentPdfRow;
struct PdfFileError;
} // namespace roster

// The program's one window: the dark side menu, the stack of nine pages and the status bar. It
// is also the interface's shared state and every page's contract (PageHost): each page publishes
// its widgets on it and its handlers read them there. Built once by the start-up on the open database;
// closing it asks first and backs the database up.
class AnaPencere : public QMainWindow, public PageHost {
    Q_OBJECT
public:
    explicit AnaPencere(DatabaseManager& db_manager);
    ~AnaPencere() override;

    // ---- Services
    std::unique_ptr<LoanService> service_loan;
    std::unique_ptr<BookService> service_book;
    std::unique_ptr<StudentService> service_student;

    const QString VERSION = QStringLiteral("v1.6.0");

    // ---- Shell widgets
    QLabel* _erisebilir_anons_label = nullptr; // live region for screen readers
    QHBoxLayout* main_layout = nullptr;
    QFrame* sidebar_container = nullptr;
    QVBoxLayout* sidebar_layout = nullptr;
    QPushButton* btn_admin_login = nullptr;
    QPointer<ToastNotifier> toast; // the toast shown last
    // Single shot, 3000 ms after construction: the moment of the silent update check.
    QTimer* guncelleme_zamanlayicisi = nullptr;
    // True once the window closes to run an update installer: no question, no backup.
    bool _guncelleme_kapanisi = false;

    // ---- Pages, in stack order
    DashboardTab* page_dashboard = nullptr;
    BooksTab* page_kitaplar = nullptr;
    StudentsTab* page_ogrenciler = nullptr;
    LoansTab* page_odunc = nullptr;
    ReportsTab* page_istatistik = nullptr;
    BulkOpsTab* page_toplu = nullptr;
    QWidget* page_ayarlar_dummy = nullptr;
    LeaderboardTab* page_liderlik = nullptr;
    ChartsPage* page_grafik = nullptr;

    // ---- Shell (ana_pencere.cpp)
    void _load_app_settings_from_config();
    void sayfa_degistir(int index);
    // A menu row chosen with Return or a click: an action row opens its dialog.
    void menu_satiri_secildi(int index);
    void goster_karsilama_mesaji();

    // ---- Roles (ana_pencere_roles.cpp)
    void ui_kisitlamalarini_uygula();
    void toggle_admin_mode();

    // ---- Refreshes after a desk action (ana_pencere_refresh.cpp)
    // The one list of pages refreshed after a loan, a return, a renewal or a change to a student,
    // which the loan and student desks call instead of keeping lists of their own. In order: the
    // home page at once, the book list 50 ms later, the leaderboard 100 ms later, so the desk's
    // own answer is on screen before the longer lists are read again. A page joins the list when
    // it gains content: so far the home page, the book list and the leaderboard have. The book
    // list is read again only while its page is on screen; otherwise when the page is next shown,
    // so a desk lending copy after copy does not read the whole catalogue after each one.
    void refresh_after_circulation_change();
    void _refresh_book_list_when_shown();
    bool _book_list_outdated = false;
    // After a settings save, which may move due dates and change what overdue loans owe: the
    // home page, the shown student's active loans and the shown report list are read again at once.
    void refresh_after_due_dates_change();

    // ---- Home page (app/dashboard/ana_pencere_dashboard.cpp)
    // Reads the counters, the cash box and the latest loans and returns afresh and writes them,
    // with their accessible texts, into the home page. Never throws: a failure ends it after
    // printing, and what was written stays.
    void islem_dashboard_guncelle();
    // Empties the cash box after a question; the students' debts stay.
    void islem_butceyi_sifirla() override;
    QWidget* quick_action_field(QuickAction action) override;
    void open_feedback_dialog(QWidget* parent) override;

    // ---- Statistics page (app/charts/)
    // The charts' worker, made at the first drawing, and the summary's, at the first summary
    // (each by _read_worker).
    ReadWorker* chart_reads = nullptr;
    ReadWorker* summary_reads = nullptr;
    // Draws the charts whose rows were read (in drawing order, as far as the reading went), one
    // a turn of the event loop, then empties grafik_durum_label (unless newer rows are on their
    // way) and hands a failure of the reading to the handling of uncaught errors.
    void _draw_charts(const QList<sql::Rows>& rows, const std::exception_ptr& failure);
    void _draw_charts_from(quint64 drawing, int chart, const QList<sql::Rows>& rows,
                           const std::exception_ptr& failure);
    // The number of the latest drawing begun.
    quint64 _chart_drawing = 0;
    void grafikleri_ciz() override;
    void islem_grafik_ozeti_goster() override;

    // ---- Result tables and the student lists (ana_pencere_tables.cpp)
    QTableWidget* create_table_widget(const QStringList& headers, const QString& accessible_name);
    // `gecikmis` colours every row as overdue (the overdue report).
    void populate_table(QTableWidget* table, const sql::Rows& data, bool gecikmis = false);
    void islem_ogrenci_listele();
    void islem_ogrenci_gelismis_arama() override;

    // ---- Student card and form (ana_pencere_students.cpp)
    void islem_ogrenci_bul() override;
    void student_no_edited() override;
    void islem_temizle_ogrenci_formu(bool keep_no) override;
    void islem_kitap_uzat() override;
    void islem_ogrenci_kaydet() override;
    void islem_ogrenci_tablodan_sec(int row, int col) override;
    void islem_ogrenci_anonimlestir() override;

    // ---- Fine and discipline entry points (ana_pencere_fines.cpp)
    // Leads to the discipline dialog for the student. The automatic call after a return stays
    // silent unless something is owed; the manual call explains every refusal. Answers whether
    // the dialog is due (it comes with the discipline dialogs; until then nothing opens).
    bool _goster_ceza_dialog(qint64 ogrenci_id, bool manuel_tetikleme = false);
    void islem_ogrenci_affet() override;
    void islem_disiplin_gecmisi_goster() override;
    // Every student's discipline ledger with its export; the reports page's button opens it.
    // Opens the whole ledger once `dialog_reads` has read it.
    void islem_tum_disiplin_loglarini_goster() override;
    // The "💬 WhatsApp" menu row: the reminder dialog for loans due today or earlier.
    void open_parent_reminders();

    // ---- Feedback (ana_pencere_feedback.cpp)
    // A coloured notice with its icon and tone: "basari" green, "hata" red, anything else black.
    void bildirim_goster(const QString& mesaj, const QString& tur = notice_kind::BASARI, int sure_ms = 5000);
    // A result in the status bar, also spoken by screen readers; blank text changes nothing.
    void _islem_sonucunu_duyur(const QString& mesaj, int sure_ms = 8000);
    // A text spoken by screen readers only, delivered when control returns to the event loop.
    void _ekran_okuyucu_anonsu_yap(const QString& mesaj);
    // A failed operation: logged with the error's details, shown in a critical box.
    void _handle_exception(const QString& title, const QString& user_message, const std::exception& exc,
                           const QString& extra_log_message = QString());
    void show_toast_notification(const QString& msg);

    // ---- Book desk: the copy form (app/books/ana_pencere_book_form.cpp)
    // Both flags off empties the whole form for a new copy; keep_id keeps the id field as it is
    // (text, placeholder), keep_isbn keeps the ISBN field. Then moves the focus.
    void islem_temizle_kitap_formu(bool keep_id = false, bool keep_isbn = false) override;
    // The same emptying without the focus move.
    void _empty_book_form(bool keep_id, bool keep_isbn);
    // Shows a copy row in the form and starts its cover; the form state stays as it is.
    void islem_doldur_kitap_formu(const sql::Row& kitap);
    void islem_kitap_bul() override;
    // An id typed over a shown copy empties the rest of the form at once, so no button acts on
    // the copy shown before; Return (or Alt+B) then finds the typed copy.
    void book_id_edited() override;
    void book_id_entered() override;
    // An id was typed over a shown copy and not yet looked up.
    bool _typed_id_replaces_copy = false;
    // A new copy whose typed ISBN is catalogued already takes that copy's fields.
    void islem_isbn_kontrol_ve_doldur() override;
    void islem_kitap_tablodan_sec(int row, int col) override;

    // ---- Book desk: saving and deleting (app/books/ana_pencere_book_records.cpp)
    void islem_kitap_kaydet() override;
    void islem_kitap_sil() override;

    // ---- Book desk: marking a copy lost (app/books/ana_pencere_book_lost.cpp)
    // The copy `hedef_kitap_id` (the loan page's), or without one the book form's copy.
    void islem_durum_kayip_yap(const std::optional<QString>& hedef_kitap_id = std::nullopt) override;

    // ---- Book desk: the book list and its live search (app/books/ana_pencere_book_list.cpp)
    void islem_kitap_listele();
    void islem_kitap_gelismis_arama() override;

    // ---- Book desk: the cover (app/books/ana_pencere_covers.cpp)
    // Starts the download of the cover at `url`; only the download started last reaches the label.
    void islem_kapak_yukle(const QString& url);
    // Shows the downloaded cover, or "Kapak indirilemedi." for a null image.
    void islem_kapak_goster(const QImage& image);
    // The download started last, or none.
    QPointer<ImageDownloader> image_thread;

    // ---- Book desk: the lookup of the typed ISBN (app/books/ana_pencere_book_lookup.cpp)
    // Runs a BookInfoFetcher on a thread of its own; a click while one runs is ignored.
    void islem_kunye_getir() override;
    // A new client of the central catalogue at the address the settings hold now.
    std::shared_ptr<const catalogue::MasterCatalogClient> _master_catalog_client();
    void _islem_kunye_sonuclari_goster(const catalogue::BookInfo& data);
    void _islem_kunye_hata(const QString& hata_mesaji);
    void _islem_kunye_thread_bitti();
    // The running lookup, or none.
    QPointer<BookInfoFetcher> book_info_thread;

    // ---- Book desk: the ISBN of a photographed barcode (app/books/ana_pencere_isbn_scan.cpp)
    // Asks for a photo and reads it in the helper process `barcode_reader_program` (empty: the
    // helper beside the program).
    void islem_isbn_tara() override;
    // The scan's answer: the ISBN goes into the form and is checked; the empty text is a warning.
    void _islem_isbn_tarandi(const QString& isbn);
    QString barcode_reader_program;

    // ---- Labels (app/reports/ana_pencere_labels.cpp)
    // Each draws its sheet on a worker with a progress dialog, opens it and reports the count.
    // The copies ticked in the book list, in table order.
    void islem_etiket_secilenler_pdf() override;
    // The copies registered on the days the librarian ticks in a dialog (copies without a day
    // form a group "Tarihsiz").
    // The registration days are read on dialog_reads; their dialog opens when they have come.
    void islem_tarih_bazli_etiket_dialog() override;
    void _print_labels_of_chosen_days(const sql::Rows& days);
    // Every copy of the catalogue, by id.
    void islem_barkod_etiket_pdf() override;

    // ---- Bulk intake: the photo batch (app/intake/ana_pencere_photo_batch.cpp)
    // Asks for photos, reads their ISBNs and looks them up on a worker thread, then opens the
    // review; a press while the batch's worker runs is ignored.
    void islem_toplu_foto_yukle() override;
    void _islem_toplu_progress_guncelle(int value, const QString& text);
    void _islem_toplu_foto_hata(const QString& error_msg);
    void _islem_toplu_foto_bitti(const QList<intake::BulkReviewRow>& review_data);
    QPointer<BulkImageProcessor> bulk_process_thread; // the latest batch's worker
    QPointer<QProgressDialog> progress;               // the latest batch's progress

    // ---- Bulk intake: the serial ISBN mode (app/intake/ana_pencere_serial_intake.cpp)
    // Counts the scanned codes, looks each distinct code up on a worker thread, numbers one
    // review row per copy and adds the approved copies. A press while a lookup runs is ignored.
    void islem_seri_isbn_modu() override;
    void _seri_sorgu_hata(const QString& err);
    void _seri_sorgu_bitti(const QList<intake::SerialLookupRow>& results);
    QPointer<SerialLookupThread> serial_thread; // the latest run's worker
    QPointer<QProgressDialog> progress_serial;  // the latest run's progress

    // ---- Loan desk (ana_pencere_loans.cpp; the student choice in ana_pencere_student_choice.cpp)
    void islem_odunc_ver() override;
    void islem_rezervasyon_yap(const QString& isbn, qint64 ogrenci_id);
    void islem_akilli_enter() override;
    void islem_iade_al() override;
    // Puts today's preset due date in son_tarih_giris and answers it: a day past 31.12.9999,
    // which the field cannot show, is answered as it is.
    QDate _varsayilan_son_teslim_tarihini_guncelle();
    void guncelle_tarih_aciklamasi(const QDate& new_date) override;
    // Single shot, just after the coming midnight by the program's clock, then again for the
    // next: a desk left open overnight offers the new day's preset due date.
    QTimer* preset_day_timer = nullptr;
    // For a "student_ambiguous" answer, asks which of the students sharing the school number is
    // meant; answers the chosen id, or none when cancelled or for any other answer.
    std::optional<qint64> _belirsiz_ogrenciyi_sec(const ServiceResult& result);

    // ---- Reports page: the report lists (app/reports/ana_pencere_reports.cpp)
    void islem_gecikenleri_goster() override;
    void islem_cezali_ogrencileri_listele() override;
    void islem_en_cok_okunan_goster() override;
    void islem_odunctekileri_listele() override;
    void islem_bugun_iade_listele() override;
    void islem_rezervasyonlari_listele() override;
    // The loans per class; no control starts it.
    void islem_sinif_istatistik_goster();
    // Reads the list, then sets rapor_tablo's columns, fills it and shows the list's summary box;
    // a failure shows "Hata" with the reason and leaves the table as it was. A list that goes over
    // the whole loan history is read on list_reads and shown when its rows come, unless another
    // list was asked for meanwhile.
    void _show_report_list(ReportList list);
    // The same list and table, with the summary box only when asked.
    void _fill_report_table(ReportList list, bool with_summary = false);
    void _present_report_list(ReportList list, const ServiceResult& result, bool with_summary);
    // The list rapor_tablo shows, once one was filled.
    std::optional<ReportList> _shown_report_list;
    // The report lists' worker, made at the first list it reads.
    ReadWorker* list_reads = nullptr;
    // The worker of the reports page's dialogs that open with what it read (the whole ledger,
    // the label days), made at the first; a dialog asked for later replaces one still unread.
    ReadWorker* dialog_reads = nullptr;

    // ---- Reports page: the spreadsheet exports (app/reports/ana_pencere_report_exports.cpp)
    void islem_rapor_excel_kitaplar() override;
    void islem_rapor_excel_ogrenciler() override;
    // The loans borrowed between the two date pickers' days, both included.
    void islem_rapor_excel_odunc_islemleri() override;
    void islem_rapor_excel_rezervasyonlar() override;
    // Every copy's inventory id and title; no control starts it.
    void islem_barkod_etiket_aktar();
    // Asks where to save the report (cancel: nothing happens), writes it and shows the outcome.
    void _export_spreadsheet(SpreadsheetReport report, const LoanRange& range = {});

    // ---- Reading game: the leaderboard (app/reading_game/ana_pencere_leaderboard.cpp)
    void islem_liderlik_guncelle() override;
    // ---- Reading game: the season reset and its archive (ana_pencere_season_reset.cpp)
    void islem_sezonu_sifirla() override;
    // ---- Reading game: the certificates (ana_pencere_certificates.cpp)
    void islem_sertifikalari_bas() override;

    // ---- Settings (app/settings/ana_pencere_settings.cpp)
    // Runs the settings dialog (administrator mode only); after a save re-reads the cached
    // settings and the preset due date and reports how many open loans moved.
    void ac_ayarlar();

    // ---- Bulk operations: the book spreadsheet import (app/bulk/ana_pencere_book_import.cpp)
    // Adds one copy on the shelf per data row of a chosen workbook, its columns found by their
    // headers; reports the count and refreshes the home page and the book list.
    void islem_toplu_kitap_yukle() override;
    void _run_book_import(BookSheetImport& import, QProgressDialog& progress);
    // ---- Class-list import (app/roster/ana_pencere_class_list_import.cpp)
    // Asks for class-list PDF files and a class filter, reads the files on a PDFImportThread,
    // then previews the synchronisation and applies it once the librarian accepts.
    void islem_pdf_yukle() override;
    // The worker's rows: builds the preview with the filter the import was started with, shows
    // it, and applies it when accepted. Errors of the register's reads reach the caller.
    void _pdf_onizleme_hazir(const QList<roster::StudentPdfRow>& ogrenciler,
                             const QList<roster::PdfFileError>& file_errors,
                             const std::optional<QString>& sinif_filtresi);
    void _pdf_analiz_hatasi(const QString& mesaj);
    // The class filter of the latest student import, upper-cased; none for the whole school.
    std::optional<QString> pdf_secili_sinif;
    // The worker of the latest class-list import while it lives.
    QPointer<PDFImportThread> pdf_thread;
    // The helper that reads each class-list file (empty: `selvor_pdf_reader` beside the program).
    QString pdf_reader_program;

    // ---- Graduation (app/roster/ana_pencere_graduation.cpp)
    // Archives the active students of the typed class, or every active student, after a Yes/No
    // warning and the typed confirmation word; students holding a book or owing a fine stay.
    void islem_toplu_ogrenci_sil_sinif() override;
    void islem_toplu_ogrenci_sil_tumu() override;
    // Yes to the warning (No is the default), then `onay_metni` typed (ends and letter case
    // ignored): true; anything else false, silently.
    bool _guvenli_silme_onayi(const QString& baslik, const QString& soru_metni,
                              const QString& onay_metni = QStringLiteral("MEZUN"));

    // ---- Bulk operations: the shelf-change station (app/bulk/ana_pencere_shelf_station.cpp)
    // Opens the station; after a move it refills the book list.
    void islem_toplu_raf_degistir() override;

    // ---- Maintenance (app/maintenance/ana_pencere_maintenance.cpp)
    // Compacts the database file after a question and a safety copy; reports the outcome.
    void islem_veritabani_bakim() override;

    // ---- Updates (app/update/ana_pencere_update.cpp)
    // Starts one check of the version feed and returns at once; a newer version leads to the
    // update question. Only a check started by hand reports an up-to-date program or a failure.
    void otomatik_guncelleme_denetle(bool is_manual = false);
    // Asks whether to install the version found; Yes (or OK for a mandatory one) downloads it.
    void guncelleme_sor_ve_kur(const QString& yeni_surum, const QString& indirme_linki, const QString& notlar,
                               bool zorunlu);
    // Downloads the installer into a private temporary folder behind a cancellable progress dialog.
    void guncellemeyi_indir_ve_baslat(const QString& url, const QString& surum);
    // Starts the downloaded installer once the platform verified it, then closes the window
    // without the exit question and backup; a refusal is reported and the program runs on.
    void kurulumu_baslat(const QString& setup_path);
    void indirme_hatasi(const QString& hata_mesaji);
    QPointer<GuncellemeAjan> guncelleme_ajan;
    QPointer<IndirmeAjan> indirme_ajani;
    QPointer<QProgressDialog> progress_dialog;
    // The folder of the current download; removed unless its installer was started.
    std::unique_ptr<QTemporaryDir> indirme_klasoru;
    // ---- Student spreadsheet import and roster sync (app/roster_sheet/)
    // Shows what the roster would do and asks (No by default); only a Yes applies it, all or
    // nothing, behind a progress dialog, then shows the summary and refreshes the student list
    // and the home page. An empty roster gets a warning; a failed apply, a box saying nothing
    // was written.
    void _toplu_ogrenci_senkronizasyonu(const QList<services::RosterSyncRow>& ogrenciler,
                                        const QString& kaynak);
    // Asks for a workbook and synchronises the register with the students of its first sheet,
    // over every class; a missing column, an unreadable file or a failed run is shown in a box.
    void islem_toplu_ogrenci_yukle() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void _build_live_region();
    // The text typed into a modal input box (masked for a password), or none when cancelled.
    std::optional<QString> _ask_text(const QString& title, const QString& label, bool masked = false);
    // The school name the certificates carry: the stored one, else asked for (and stored); none
    // when the librarian gave none.
    std::optional<QString> _certificate_school_name();
    // Writes the season's leaderboard into a new archive workbook; false after the warning when
    // it could not.
    bool _archive_season();
    void _build_sidebar();
    void _build_pages();
    QWidget* _build_settings_page();
    // The login button's text and colours for the current role.
    void update_role_button();
    void _anonsu_gonder(const QString& mesaj);
    void _fill_student_card(const sql::Row& ogrenci, qint64 loan_count);
    // The card without a student; the focus stays where it is.
    void _empty_student_card(bool keep_no);
    // After a settlement from the student page: the card shows the stored debt and ban again.
    void _reload_selected_student();
    void _write_student_status(const sql::Row& ogrenci, qint64 loan_count);
    void _list_active_loans();
    void _start_preset_day_timer();
    void _arm_preset_day_timer();
    // Asks the workers the window started (downloads, lookups) to stop and waits for them: a
    // thread must never be destroyed while it runs.
    void _stop_workers();
    // `worker`, made the first time it is asked for: a page's ReadWorker, a child of the window
    // reading through a read connection of its own.
    ReadWorker& _read_worker(ReadWorker*& worker);
    // Reads the book list or a search in steps, handling events between them, and shows the rows
    // unless a newer list or search of the book page started meanwhile.
    void _list_books(const std::function<ServiceResult(const std::function<bool()>&)>& read);
    void _show_book_rows(const ServiceResult& result);
    // The intakes' lookup sources as the settings hold them now.
    IntakeLookupSources _intake_lookup_sources();
    // The numbers of an intake's copies, from the next free inventory id on; nothing, once the
    // librarian has been told why, when the ids in use cannot be read.
    std::optional<InventoryNumbers> _first_free_inventory_numbers();
    // Runs the review of `rows`; adds the approved copies, refreshes the book list and the home
    // page and shows "Tamamlandı": the count followed by `count_words`, then each copy the
    // database refused with its reason. Nothing when the review was not confirmed or nothing was
    // approved.
    void _review_and_add(QList<intake::BulkReviewRow>& rows, const QString& count_words);
    void _show_record_result(const ServiceResult& result);
    // Asks before the loaded copy is deleted, No preselected; answers whether Yes was chosen.
    bool _copy_deletion_confirmed(const QString& kitap_id);
    // The charge for a lent copy marked lost: 0 when none is given or the text is no amount.
    double _ask_lost_charge();
    // Whatever the running download delivers from now on is not shown.
    void _abandon_cover_download();
    quint64 _cover_request = 0;
    quint64 _book_list_request = 0;
    bool _isbn_prefill_running = false;
};
