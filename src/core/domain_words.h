#pragma once

#include <QString>

// The words that code stores, compares and passes between layers: states of the stored rows,
// the two roles, the kinds of notice, and the codes and follow-up keys of service answers.
// Each is written once here so that a misspelt word fails to compile instead of silently never
// matching. Texts shown to the user are not words of this kind and stay where they are shown.

// States of a copy (Kitaplar.durum).
inline const QString STATUS_RAFTA = QStringLiteral("Rafta");
inline const QString STATUS_ODUNC_VERILDI = QStringLiteral("OduncVerildi");
inline const QString STATUS_KAYIP = QStringLiteral("Kayıp");

// States of a student (Ogrenciler.durum): only active students borrow and are listed.
namespace student_state {
inline const QString AKTIF = QStringLiteral("Aktif");
inline const QString ARSIV = QStringLiteral("Arsiv");
} // namespace student_state

// States of a reservation (Rezervasyonlar.durum).
namespace reservation_state {
inline const QString BEKLIYOR = QStringLiteral("Bekliyor");
inline const QString TAMAMLANDI = QStringLiteral("Tamamlandi");
} // namespace reservation_state

// The window's roles: duty mode, in which every start begins, and administrator mode.
namespace role {
inline const QString ADMIN = QStringLiteral("ADMIN");
inline const QString NOBETCI = QStringLiteral("NOBETCI");
} // namespace role

// Kinds of a coloured notice; any other text is a plain information.
namespace notice_kind {
inline const QString BASARI = QStringLiteral("basari");
inline const QString HATA = QStringLiteral("hata");
} // namespace notice_kind

// The machine-readable code of a ServiceResult.
namespace result_code {
inline const QString OK = QStringLiteral("ok");
inline const QString DB_ERROR = QStringLiteral("db_error");
inline const QString EXCEPTION = QStringLiteral("exception");
inline const QString MISSING_FIELDS = QStringLiteral("missing_fields");
inline const QString MISSING_SELECTION = QStringLiteral("missing_selection");
inline const QString INVALID_INPUT = QStringLiteral("invalid_input");
inline const QString INVALID_DATE = QStringLiteral("invalid_date");
inline const QString NOT_FOUND = QStringLiteral("not_found");
inline const QString CONFIRM_REQUIRED = QStringLiteral("confirm_required");
// Students
inline const QString STUDENT_NOT_FOUND = QStringLiteral("student_not_found");
inline const QString STUDENT_AMBIGUOUS = QStringLiteral("student_ambiguous");
// Copies
inline const QString BOOK_NOT_FOUND = QStringLiteral("book_not_found");
inline const QString BOOK_ON_LOAN = QStringLiteral("book_on_loan");
inline const QString BOOK_LOST = QStringLiteral("book_lost");
inline const QString BOOK_LOST_FOUND = QStringLiteral("book_lost_found");
inline const QString ALREADY_ON_SHELF = QStringLiteral("already_on_shelf");
inline const QString ALREADY_LOST = QStringLiteral("already_lost");
inline const QString ID_GENERATION_ERROR = QStringLiteral("id_generation_error");
inline const QString MISSING_SHELF = QStringLiteral("missing_shelf");
inline const QString MISSING_BARCODES = QStringLiteral("missing_barcodes");
inline const QString NO_BOOKS_FOUND = QStringLiteral("no_books_found");
// Lending, renewing and reserving
inline const QString BLOCKED_DEBT = QStringLiteral("blocked_debt");
inline const QString BLOCKED_BAN = QStringLiteral("blocked_ban");
inline const QString DAILY_LIMIT_REACHED = QStringLiteral("daily_limit_reached");
inline const QString RESERVED_FOR_ANOTHER = QStringLiteral("reserved_for_another");
inline const QString LIMIT_REACHED = QStringLiteral("limit_reached");
inline const QString RESERVATION_ERROR = QStringLiteral("reservation_error");
// The discipline dialog
inline const QString FINES_OFF = QStringLiteral("fines_off");
inline const QString NOTHING_TO_SETTLE = QStringLiteral("nothing_to_settle");
// The spreadsheet roster sync
// The register changed between a roster's confirmation and its apply.
inline const QString STALE_ROSTER = QStringLiteral("stale_roster");
// The class-list synchronisation
inline const QString UNSAFE_PREVIEW = QStringLiteral("unsafe_preview");
inline const QString SYNC_FAILED = QStringLiteral("sync_failed");
// Work stopped before its end (a spreadsheet report when the window closes)
inline const QString CANCELLED = QStringLiteral("cancelled");
} // namespace result_code

// Keys of a ServiceResult's follow-up data.
namespace extra_key {
inline const QString DATA = QStringLiteral("data");
inline const QString OGRENCI = QStringLiteral("ogrenci");
inline const QString OGRENCI_ID = QStringLiteral("ogrenci_id");
inline const QString CANDIDATES = QStringLiteral("candidates");
inline const QString LOAN_COUNT = QStringLiteral("loan_count");
inline const QString IS_NEW = QStringLiteral("is_new");
inline const QString KITAP = QStringLiteral("kitap");
inline const QString KITAP_ID = QStringLiteral("kitap_id");
inline const QString ISBN = QStringLiteral("isbn");
inline const QString IS_UPDATE = QStringLiteral("is_update");
inline const QString SYNCED_COPY_COUNT = QStringLiteral("synced_copy_count");
inline const QString RAF_NO = QStringLiteral("raf_no");
inline const QString UPDATED_COUNT = QStringLiteral("updated_count");
inline const QString MISSING_COUNT = QStringLiteral("missing_count");
inline const QString BULUNAMAYANLAR = QStringLiteral("bulunamayanlar");
inline const QString TARIH_STR = QStringLiteral("tarih_str");
inline const QString SON_TARIH_SQL = QStringLiteral("son_tarih_sql");
inline const QString SIRADAKI = QStringLiteral("siradaki");
inline const QString GAMIFICATION = QStringLiteral("gamification");
inline const QString KALAN_BORC = QStringLiteral("kalan_borc");
// Report lists: the column headers, whether every row takes the overdue colour, and the title of
// the box that follows the list.
inline const QString REPORT_HEADERS = QStringLiteral("report_headers");
inline const QString REPORT_OVERDUE = QStringLiteral("report_overdue");
inline const QString REPORT_SUMMARY_TITLE = QStringLiteral("report_summary_title");
// The roster synchronisations' counts (class lists and spreadsheets): students added, updated,
// archived, kept as they are for an open loan (or, from spreadsheets, a debt); rows that failed or
// were skipped.
inline const QString CREATED = QStringLiteral("created");
inline const QString UPDATED = QStringLiteral("updated");
inline const QString ARCHIVED = QStringLiteral("archived");
inline const QString ARCHIVE_SKIPPED = QStringLiteral("archive_skipped");
inline const QString FAILED_ROWS = QStringLiteral("failed_rows");
inline const QString SKIPPED_ROWS = QStringLiteral("skipped_rows");
} // namespace extra_key
