// The report lists: their sources, headers, the box after each, and their failure texts.
#include "services/report_service.h"

#include "core/app_error.h"
#include "db/database_manager.h"
#include "db/report_reads.h"

#include <QStringList>

#include <functional>

namespace {

// How one list reads and shows itself. "%1" in the summary is the row count; a summary with no
// title is spoken without a box; neither, and the list says nothing.
struct ListSpec {
    std::function<sql::Rows(DatabaseManager&)> read;
    // The same read on a connection of the caller's own, for a list that goes over the whole
    // loan history; empty for the others.
    std::function<sql::Rows(sql::Connection&)> own_read;
    // One header per column, in the order in which the read gives the columns.
    QStringList headers;
    QString summary_title;
    QString summary;
    bool overdue = false;
    // Put before the error's own text; when empty, the user reads that text alone.
    QString failure_prefix;
};

// Shared by the on_loan and due_today lists, so both reads have to give these six columns in this
// order.
const QStringList loan_list_headers{QStringLiteral("Kitap Adı"),   QStringLiteral("Öğrenci Adı"),
                                    QStringLiteral("Soyadı"),      QStringLiteral("Sınıf"),
                                    QStringLiteral("Alış Tarihi"), QStringLiteral("Son Teslim")};

// The fined students come as texts; the table takes rows.
sql::Rows fined_student_rows(DatabaseManager& db) {
    // Built once, at the first call, and shared by every row through the pointer. Names and texts
    // are paired by position, so this order has to be the one get_cezali_ogrenciler uses for its
    // texts.
    static const auto names = std::make_shared<const QStringList>(QStringList{
        QStringLiteral("okul_no"), QStringLiteral("ad"), QStringLiteral("soyad"), QStringLiteral("sinif"),
        QStringLiteral("ceza_borcu"), QStringLiteral("mahrumiyet_bitis")});
    sql::Rows rows;
    for (const QStringList& texts : db.get_cezali_ogrenciler()) {
        QVariantList values;
        // The values stay texts, the debt included; nothing is converted to a number here.
        for (const QString& text : texts)
            values.append(text);
        rows.append(sql::Row(names, values));
    }
    return rows;
}

// One limit for both reads below, so the list has the same length on either connection. It is an
// upper bound: with 7 books read, the summary counts 7, not 20.
constexpr int most_read_list_length = 20;

sql::Rows most_read_rows(DatabaseManager& db) {
    return db.get_most_read_books(most_read_list_length);
}

// Counterpart of most_read_rows for the caller's own connection. Its rows go through the same
// list_answer under the same headers, so the two must give the same columns.
sql::Rows most_read_rows_on(sql::Connection& conn) {
    return report_reads::most_read_books(conn, most_read_list_length);
}

// The one place that describes a list; reading, answering and failing all look it up here. Each
// return fills ListSpec by position: read, own_read, headers, summary_title, summary, overdue,
// failure_prefix. An empty {} in second place leaves own_read without a target, which callers can
// test for.
ListSpec spec_of(ReportList list) {
    switch (list) {
    case ReportList::overdue:
        // A pointer to a member function fits the read field because std::function calls it on the
        // DatabaseManager it is given.
        return {&DatabaseManager::get_overdue_books,
                {},
                {QStringLiteral("Ad"), QStringLiteral("Soyad"), QStringLiteral("Sınıf"),
                 QStringLiteral("Kitap Adı"), QStringLiteral("Son Teslim Tarihi")},
                QStringLiteral("Gecikenler"),
                QStringLiteral("%1 kitap gecikmiş. Satırlar kırmızı işaretlendi."),
                true,
                {}};
    case ReportList::fined_students:
        return {fined_student_rows,
                {},
                {QStringLiteral("Okul No"), QStringLiteral("Ad"), QStringLiteral("Soyad"),
                 QStringLiteral("Sınıf"), QStringLiteral("Ceza Borcu (TL)"),
                 QStringLiteral("Mahrumiyet Bitiş")},
                QStringLiteral("Cezalı Öğrenciler"),
                QStringLiteral("Toplam %1 aktif borçlu veya mahrumiyet cezası olan öğrenci listelendi."),
                false,
                QStringLiteral("Cezalı öğrencileri listelerken hata: ")};
    case ReportList::most_read:
        // No box of its own: the count is only spoken, as the other lists' boxes are.
        return {most_read_rows,
                most_read_rows_on,
                {QStringLiteral("Kitap Adı"), QStringLiteral("Yazar"), QStringLiteral("Toplam Ödünç Alınma")},
                {},
                QStringLiteral("En çok okunan %1 kitap listelendi."),
                false,
                {}};
    case ReportList::on_loan:
        return {&DatabaseManager::get_active_loans_list,
                {},
                loan_list_headers,
                QStringLiteral("Ödünçtekiler"),
                QStringLiteral("Şu an %1 kitap ödünçte."),
                false,
                {}};
    case ReportList::due_today:
        return {&DatabaseManager::get_books_due_today_list,
                {},
                loan_list_headers,
                QStringLiteral("Bugün İade"),
                QStringLiteral("Bugün iade edilmesi gereken %1 kitap var."),
                false,
                {}};
    case ReportList::reservations:
        return {&DatabaseManager::get_all_reservations,
                report_reads::waiting_reservations,
                {QStringLiteral("Kitap Adı"), QStringLiteral("ISBN"), QStringLiteral("Öğrenci Adı"),
                 QStringLiteral("Soyadı"), QStringLiteral("Sınıf"), QStringLiteral("Rez. Tarihi"),
                 QStringLiteral("Durum")},
                QStringLiteral("Rezervasyonlar"),
                QStringLiteral("Toplam %1 aktif rezervasyon var."),
                false,
                {}};
    // With neither title nor summary, list_answer sends an empty message and no title key.
    case ReportList::loans_per_class:
        return {&DatabaseManager::get_stats_by_class,
                report_reads::stats_by_class,
                {QStringLiteral("Sınıf"), QStringLiteral("Toplam Alınan Kitap Sayısı")},
                {},
                {},
                false,
                {}};
    }
    // Only a value outside the enum gets here, as each named list returns from the switch.
    throw core::AppError(QStringLiteral("Bilinmeyen rapor."));
}

} // namespace

ServiceResult ReportService::report_list(ReportList list) {
    try {
        // The read and the building of the answer both run inside the try, so an exception from
        // either goes to list_failure.
        return list_answer(list, spec_of(list).read(db));
    } catch (const std::exception& e) {
        return list_failure(list, e);
    }
}

// The function is returned, not run: the caller tests it, runs it on its own connection, then
// passes the rows to list_answer or the exception to list_failure. Both ways of reading therefore
// end in the same answers.
std::function<sql::Rows(sql::Connection&)> ReportService::list_read_on_own_connection(ReportList list) {
    return spec_of(list).own_read;
}

ServiceResult ReportService::list_answer(ReportList list, const sql::Rows& rows) {
    const ListSpec spec = spec_of(list);
    QVariantMap extra{{extra_key::DATA, QVariant::fromValue(rows)},
                      {extra_key::REPORT_HEADERS, spec.headers},
                      {extra_key::REPORT_OVERDUE, spec.overdue}};
    // An empty summary skips arg, which would warn about a missing "%1". Zero rows are still a
    // success and are counted as 0.
    const QString summary = spec.summary.isEmpty() ? QString() : spec.summary.arg(rows.size());
    // The key is left out rather than set to an empty text, so its presence alone tells whether a
    // box follows.
    if (!spec.summary_title.isEmpty())
        extra.insert(extra_key::REPORT_SUMMARY_TITLE, spec.summary_title);
    return ServiceResult(true, summary, result_code::OK, extra);
}

ServiceResult ReportService::list_failure(ReportList list, const std::exception& e) {
    // The exception goes along with the finished text, as the text alone would lose its type.
    return database_failure(spec_of(list).failure_prefix + core::error_text(e), e);
}
