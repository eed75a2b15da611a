// Building a synchronisation preview: which class-list rows are accepted, which students they
// create, change or leave to be archived, and what forbids applying. Reads the register with one
// query for the active students, two for the students kept from archiving (open loans, debts)
// and one for the numbers the students outside the comparison hold, whatever the number of rows;
// rows and students meet through maps.
#include "roster/student_sync_service.h"

#include "core/text_rules.h"
#include "db/database_manager.h"

#include <QHash>
#include <QMap>
#include <QSet>

#include <algorithm>

namespace roster {

namespace {

struct FileTally {
    qint64 student_count = 0;
    QSet<QString> units;
};

QVariant identity_value(const StudentIdentity& identity) {
    return QStringList{identity.first, identity.second};
}

// "1234 (Lise)": a number as the user finds it in the register.
QString number_in_unit(const StudentIdentity& identity) {
    return identity.second + QStringLiteral(" (") + identity.first + u')';
}

// The update of a matched student: the row's data, but a name whose key the register already
// holds keeps its stored text, so no name is rewritten only for its letter case or an i's dot.
StudentSyncUpdate update_of(const StudentSnapshot& stored, StudentSyncRow row) {
    if (core::name_match_key(stored.ad) == core::name_match_key(row.ad))
        row.ad = stored.ad;
    if (core::name_match_key(stored.soyad) == core::name_match_key(row.soyad))
        row.soyad = stored.soyad;
    return {stored, row};
}

QStringList missing_fields(const StudentSyncRow& row) {
    QStringList missing;
    const std::pair<const char*, const QString*> fields[] = {
        {"okul_no", &row.okul_no}, {"ad", &row.ad}, {"soyad", &row.soyad}, {"sinif", &row.sinif}};
    for (const auto& [name, value] : fields)
        if (value->isEmpty())
            missing << QString::fromLatin1(name);
    return missing;
}

// One preview in the making; each step of the building is one method, run in order by build().
class PreviewBuilder {
public:
    PreviewBuilder(StudentSyncService& service, const QString& normalized_filter)
        : service_(service), filter_(normalized_filter),
          filter_key_(core::class_match_key(normalized_filter)) {}

    StudentSyncPreview build(const QList<StudentPdfRow>& rows, const QList<PdfFileError>& file_errors) {
        for (const PdfFileError& error : file_errors)
            preview_.hard_errors << StudentSyncIssue{
                error.code, error.message, {{"source_file", error.source_file}}};
        for (qsizetype i = 0; i < rows.size(); ++i)
            accept(service_._normalize_row(rows[i], i + 1));
        report_duplicates();
        existing_ = service_._active_students(filter_);
        index_existing();
        for (const sql::Row& student : service_.db.roster_students_outside(filter_))
            outside_.insert(StudentSyncService::_identity(student), student);
        for (const StudentIdentity& identity : incoming_order_)
            match(incoming_.value(identity));
        sort_out_unmatched();
        if (preview_.rows.isEmpty())
            report_no_students(!rows.isEmpty() && rows_of_class_ == 0);
        check_archive_ratio();
        summarise();
        preview_.can_apply = preview_.hard_errors.isEmpty();
        return preview_;
    }

private:
    void accept(StudentSyncRow row) {
        if (!filter_.isEmpty() && core::class_match_key(row.sinif) != filter_key_)
            return; // another class: not this import's business
        ++rows_of_class_;
        const QStringList missing = missing_fields(row);
        if (!missing.isEmpty()) {
            preview_.hard_errors << StudentSyncIssue{
                sync_issue::MISSING_REQUIRED_FIELD,
                QStringLiteral("Okul numarası, ad, soyad ve sınıf zorunludur."),
                {{"source_file", row.source_file}, {"row_number", row.row_number}, {"fields", missing}}};
            return;
        }
        row.identity = StudentSyncService::_identity(row);
        FileTally& tally = tallies_[row.source_file];
        ++tally.student_count;
        tally.units.insert(row.okul_birimi);
        if (!incoming_.contains(row.identity))
            incoming_order_ << row.identity;
        ++identity_counts_[row.identity];
        incoming_.insert(row.identity, row); // the last row of an identity is the one compared
        preview_.rows << row;
    }

    void report_duplicates() {
        for (const StudentIdentity& identity : incoming_order_) {
            const qint64 count = identity_counts_.value(identity);
            if (count > 1)
                preview_.hard_errors << StudentSyncIssue{
                    sync_issue::DUPLICATE_IDENTITY_IN_FILES,
                    QStringLiteral("Aynı okul birimi ve okul numarası dosyalarda birden fazla kez bulundu."),
                    {{"identity", identity_value(identity)}, {"count", count}}};
        }
    }

    void index_existing() {
        for (qsizetype i = 0; i < existing_.size(); ++i) {
            const StudentIdentity identity = StudentSyncService::_identity(existing_[i]);
            by_identity_.insert(identity, i);
            if (identity.first.isEmpty() || identity.first == DatabaseManager::DEFAULT_STUDENT_UNIT)
                general_by_number_[identity.second] << i;
        }
    }

    // The student of exactly the row's identity, else the one "Genel" student of the row's
    // number with the row's names; -1 for none.
    qsizetype student_for(const StudentSyncRow& row) const {
        const qsizetype exact = by_identity_.value(row.identity, -1);
        if (exact >= 0)
            return exact;
        qsizetype found = -1;
        for (qsizetype i : general_by_number_.value(row.okul_no)) {
            if (!StudentSyncService::_same_name(existing_[i], row))
                continue;
            if (found >= 0)
                return -1; // two namesakes: neither is taken
            found = i;
        }
        return found;
    }

    void match(const StudentSyncRow& row) {
        const qsizetype index = student_for(row);
        const bool takes_new_identity =
            index < 0 || StudentSyncService::_identity(existing_[index]) != row.identity;
        if (takes_new_identity)
            report_identity_held_outside(row.identity);
        if (index < 0) {
            preview_.to_create << row;
            return;
        }
        const sql::Row& student = existing_[index];
        const qint64 id = student[u"ogrenci_id"].toLongLong();
        if (matched_ids_.contains(id)) {
            preview_.hard_errors << StudentSyncIssue{
                sync_issue::STUDENT_MATCHED_TWICE,
                QStringLiteral("Kayıtlı bir öğrenci birden fazla satırla eşleşti: ") +
                    number_in_unit(row.identity) + u'.',
                {{"identity", identity_value(row.identity)}, {"ogrenci_id", id}}};
            return;
        }
        matched_ids_.insert(id);
        if (StudentSyncService::_student_changed(student, row))
            preview_.to_update << update_of(StudentSyncService::_snapshot(student), row);
    }

    // A register student the preview does not compare keeps the number the row would take:
    // applying would break the uniqueness of (unit, number), so the preview says whose it is.
    void report_identity_held_outside(const StudentIdentity& identity) {
        const auto holder = outside_.constFind(identity);
        if (holder == outside_.cend())
            return;
        const QString durum = (*holder)[u"durum"].toString();
        const QString sinif = (*holder)[u"sinif"].toString();
        // Under a filter this is mostly a pupil who moved class: only a whole-school import
        // compares him, and so moves him.
        if (durum == student_state::AKTIF)
            preview_.hard_errors << StudentSyncIssue{
                sync_issue::IDENTITY_IN_OTHER_CLASS,
                QStringLiteral("Bu okul numarası başka bir sınıftaki öğrenciye ait: ") +
                    number_in_unit(identity) +
                    (sinif.isEmpty() ? QString() : QStringLiteral(", sınıf ") + sinif) +
                    QStringLiteral(". Öğrenci sınıf değiştirdiyse listeleri sınıf filtresi olmadan "
                                   "(tüm okul) içe aktarın."),
                {{"identity", identity_value(identity)}}};
        else
            preview_.hard_errors << StudentSyncIssue{
                sync_issue::ARCHIVED_IDENTITY_IN_USE,
                QStringLiteral("Arşivdeki bir öğrenci bu okul numarasını hâlâ taşıyor: ") +
                    number_in_unit(identity) + u'.',
                {{"identity", identity_value(identity)}}};
    }

    // Students missing from the lists are archived, except those who hold a book or owe a fine:
    // they keep record, number and state.
    void sort_out_unmatched() {
        const KeptStudents kept = service_.db.students_kept_from_archiving();
        qint64 holding_books = 0;
        qint64 owing_only = 0;
        for (const sql::Row& student : existing_) {
            const qint64 id = student[u"ogrenci_id"].toLongLong();
            if (matched_ids_.contains(id))
                continue;
            if (!kept.contains(id)) {
                preview_.to_archive << StudentSyncService::_snapshot(student);
                continue;
            }
            preview_.archive_skipped << StudentSyncService::_snapshot(student);
            ++(kept.holding_books.contains(id) ? holding_books : owing_only);
        }
        if (holding_books > 0)
            preview_.warnings << StudentSyncIssue{
                sync_issue::ACTIVE_LOAN_ARCHIVE_SKIPPED,
                QStringLiteral("Üzerinde aktif kitap bulunan öğrenciler arşivlenmeyecek."),
                {{"count", holding_books}}};
        if (owing_only > 0)
            preview_.warnings << StudentSyncIssue{
                sync_issue::DEBT_ARCHIVE_SKIPPED,
                QStringLiteral("Ceza borcu bulunan öğrenciler arşivlenmeyecek."),
                {{"count", owing_only}}};
    }

    // No row to compare: when files were read and only the filter left every row out, the
    // message names the class, so the user does not look for an unreadable file.
    void report_no_students(bool none_of_the_class) {
        if (none_of_the_class)
            preview_.hard_errors << StudentSyncIssue{
                sync_issue::NO_STUDENTS_IN_CLASS,
                QStringLiteral("Seçilen sınıfa ait öğrenci bulunamadı: ") + filter_,
                {{"sinif", filter_}}};
        else
            preview_.hard_errors << StudentSyncIssue{
                sync_issue::NO_STUDENTS, QStringLiteral("Önizleme için geçerli öğrenci bulunamadı."), {}};
    }

    void check_archive_ratio() {
        if (!preview_.hard_errors.isEmpty() || existing_.isEmpty())
            return;
        const qint64 candidates = preview_.to_archive.size() + preview_.archive_skipped.size();
        if (double(candidates) / double(existing_.size()) <= StudentSyncService::ARCHIVE_RATIO_HARD_LIMIT)
            return;
        preview_.hard_errors << StudentSyncIssue{
            sync_issue::ARCHIVE_RATIO_TOO_HIGH,
            QStringLiteral("Arşivlenecek öğrenci oranı güvenli sınırın üzerinde."),
            {{"archive_count", candidates}, {"existing_count", qint64(existing_.size())}}};
        preview_.to_archive.clear();
    }

    void summarise() {
        for (auto it = tallies_.cbegin(); it != tallies_.cend(); ++it) {
            QStringList units(it->units.cbegin(), it->units.cend());
            std::sort(units.begin(), units.end());
            preview_.file_summaries << StudentSyncFileSummary{it.key(), it->student_count, units};
        }
        QHash<QString, qsizetype> unit_index;
        for (const StudentSyncRow& row : preview_.rows) {
            const auto known = unit_index.constFind(row.okul_birimi);
            if (known != unit_index.cend()) {
                ++preview_.unit_counts[*known].second;
                continue;
            }
            unit_index.insert(row.okul_birimi, preview_.unit_counts.size());
            preview_.unit_counts << std::pair{row.okul_birimi, qint64(1)};
        }
    }

    StudentSyncService& service_;
    const QString filter_;
    const QString filter_key_;
    qint64 rows_of_class_ = 0; // rows the filter let through, complete or not
    StudentSyncPreview preview_;
    QMap<QString, FileTally> tallies_; // by file name
    QList<StudentIdentity> incoming_order_;
    QHash<StudentIdentity, StudentSyncRow> incoming_;
    QHash<StudentIdentity, qint64> identity_counts_;
    QList<sql::Row> existing_;
    QHash<StudentIdentity, qsizetype> by_identity_;
    QHash<QString, QList<qsizetype>> general_by_number_;
    QHash<StudentIdentity, sql::Row> outside_; // students not compared, by the number they hold
    QSet<qint64> matched_ids_;
};

} // namespace

StudentSyncPreview StudentSyncService::build_preview(const QList<StudentPdfRow>& rows,
                                                     const QList<PdfFileError>& file_errors,
                                                     const QString& sinif_filtresi) {
    return PreviewBuilder(*this, parser.normalize_classroom(sinif_filtresi)).build(rows, file_errors);
}

} // namespace roster
