/*
 * Carries a roster into the student register in two steps with a question to the librarian between
 * them. plan reads the register and works out the whole outcome, confirmation_text puts that
 * outcome into words, and apply writes it. The steps share their data through the plan object,
 * which also holds the register as it was read, so the plan that was confirmed must reach apply
 * unchanged. apply compares that copy with the current register and calls write in the same
 * transaction, then answers with the summary.
 */
#include "services/roster_sheet_sync.h"

#include "core/app_error.h"
#include "db/database_manager.h"

namespace services {

namespace {

// How many students and errors a message names before it only counts the rest.
constexpr qsizetype names_shown = 10;

const QString stale_register =
    QStringLiteral("Öğrenci kayıtları onaydan sonra değişti; hiçbir değişiklik yapılmadı. "
                   "Lütfen listeyi yeniden yükleyin.");

// Thrown inside the transaction when the register is no longer the one planned against.
struct StaleRegister {};

QString number(qint64 value) {
    return QString::number(value);
}

// "ALİ VELİ (123, 9/A), … ve 5 öğrenci daha."
QString names_of(const QList<RosterSheetStudent>& students) {
    QStringList names;
    // With 12 students the first 10 are named and the text ends in " ve 2 öğrenci daha."; with
    // exactly 10 no rest is counted. An empty list would give a lone full stop, so callers test
    // for it first.
    for (qsizetype i = 0; i < students.size() && i < names_shown; ++i) {
        const RosterSheetStudent& s = students[i];
        names << s.ad + u' ' + s.soyad + QStringLiteral(" (") + s.okul_no + QStringLiteral(", ") + s.sinif +
                     u')';
    }
    QString text = names.join(QStringLiteral(", "));
    if (students.size() > names_shown)
        text +=
            QStringLiteral(" ve ") + number(students.size() - names_shown) + QStringLiteral(" öğrenci daha");
    return text + u'.';
}

// Every entry brings its own leading line break, so the heading before it ends without one. 13
// errors give ten entries and "- ve 3 hata daha."
QString errors_of(const QStringList& errors) {
    QString text;
    for (qsizetype i = 0; i < errors.size() && i < names_shown; ++i)
        text += QStringLiteral("\n- ") + errors[i];
    if (errors.size() > names_shown)
        text +=
            QStringLiteral("\n- ve ") + number(errors.size() - names_shown) + QStringLiteral(" hata daha.");
    return text;
}

// Worded from the plan alone, without asking the database again. That holds because apply calls it
// only after the transaction has returned without an exception.
QString summary(const RosterSheetPlan& plan, const QString& kaynak) {
    QString text = QStringLiteral("V1.4 Dönem Senkronizasyonu Tamamlandı!\n");
    text += plan.filter ? QStringLiteral("(Filtre Uygulandı: Sadece '") + *plan.filter +
                              QStringLiteral("' sınıfı işlendi)\n\n")
                        : QStringLiteral("(Tüm Okul Güncellendi)\n\n");
    text += QStringLiteral("📥 Toplam Okunan Satır (") + kaynak + QStringLiteral("): ");
    text += number(plan.rows.size());
    const qint64 skipped = plan.count(RosterRowAction::skipped);
    text += QStringLiteral("\n⏭️ Filtre Dışı (Atlanan): ") + number(skipped);
    text += QStringLiteral("\n\n✨ Yeni Eklenen: ") + number(plan.count(RosterRowAction::create));
    text += QStringLiteral("\n🔄 Bilgileri Güncellenen: ") + number(plan.count(RosterRowAction::update));
    text += QStringLiteral("\n🎓 Mezun/Ayrılan (Arşivlenen): ") + number(plan.to_archive.size());
    text += QStringLiteral("\n⚠️ Hatalı İşlem: ") + number(plan.count(RosterRowAction::failed));
    text += QStringLiteral("\n🔒 Korunan (Kitabı veya Borcu Olan): ") + number(plan.kept.size());
    if (!plan.errors.isEmpty())
        text += QStringLiteral("\n\nHatalı satırlar:") + errors_of(plan.errors);
    return text;
}

QList<qint64> ids_of(const QList<RosterSheetStudent>& students) {
    QList<qint64> ids;
    ids.reserve(students.size());
    for (const RosterSheetStudent& student : students)
        ids << student.ogrenci_id;
    return ids;
}

} // namespace

RosterSheetPlan RosterSheetSync::plan(const QList<RosterSyncRow>& rows,
                                      const std::optional<QString>& sinif_filtresi) {
    // An empty text becomes no filter, so the planning step receives either a non-empty text or
    // nothing. The text is not trimmed: a single space still counts as a filter.
    const std::optional<QString> filter =
        sinif_filtresi && !sinif_filtresi->isEmpty() ? sinif_filtresi : std::nullopt;
    return plan_roster_sheet(db_.roster_sheet_register(), rows, filter);
}

QString RosterSheetSync::confirmation_text(const RosterSheetPlan& plan, const QString& kaynak) {
    QString text;
    // The warning stands before everything else in the question. Its second number adds both ways
    // of leaving the register: 40 students to archive and 15 retired are reported as 55.
    if (plan.archives_most())
        text += QStringLiteral("DİKKAT: Aktif öğrencilerin yarısından fazlası (") +
                number(plan.active_count) + QStringLiteral(" öğrenciden ") +
                number(plan.to_archive.size() + plan.retired.size()) + QStringLiteral(") arşivlenecek!\n\n");
    text += kaynak + QStringLiteral(" listesi (") + number(plan.rows.size()) +
            QStringLiteral(" satır) öğrenci kayıtlarına şöyle uygulanacak:\n");
    text += QStringLiteral("\n✨ Yeni eklenecek: ") + number(plan.count(RosterRowAction::create));
    text += QStringLiteral("\n🔄 Bilgileri güncellenecek: ") + number(plan.count(RosterRowAction::update));
    text += QStringLiteral("\n🔁 Numarası yeni öğrenciye geçecek (eski kaydı arşivlenir): ") +
            number(plan.retired.size());
    text += QStringLiteral("\n🎓 Arşivlenecek (listede olmayan): ") + number(plan.to_archive.size());
    text += QStringLiteral("\n🔒 Korunacak (kitabı veya borcu olan): ") + number(plan.kept.size());
    text += QStringLiteral("\n⚠️ Hatalı satır: ") + number(plan.count(RosterRowAction::failed));
    // Unlike the counts above, which appear even at zero, this line is left out when no row was
    // skipped.
    if (const qint64 skipped = plan.count(RosterRowAction::skipped); skipped > 0)
        text += QStringLiteral("\n⏭️ Atlanan satır: ") + number(skipped);
    if (!plan.to_archive.isEmpty())
        text += QStringLiteral("\n\nArşivlenecek öğrenciler: ") + names_of(plan.to_archive);
    if (!plan.retired.isEmpty())
        text += QStringLiteral("\n\nNumarası devredilecek öğrenciler: ") + names_of(plan.retired);
    if (!plan.errors.isEmpty())
        text += QStringLiteral("\n\nHatalı satırlar (uygulanmayacak):") + errors_of(plan.errors);
    text += QStringLiteral("\n\nDevam edilsin mi? \"Hayır\" hiçbir kaydı değiştirmez.");
    return text;
}

ServiceResult RosterSheetSync::apply(const RosterSheetPlan& plan, const QString& kaynak,
                                     const RosterSyncProgress& progress) {
    // The extra step leaves room for archiving after the rows: for 30 rows the maximum is 31,
    // while write reports positions 0 to 29. This call stands before the try, so an exception from
    // the callback goes to the caller.
    progress.begin(plan.rows.size() + 1);
    try {
        db_.run_immediate_transaction([&] {
            // The comparison runs inside the transaction that also writes, so no other change can
            // come between check and write. It covers the whole register, not only the students
            // the plan touches.
            if (db_.roster_sheet_register() != plan.register_read)
                throw StaleRegister{};
            write(plan, progress);
        });
    } catch (const StaleRegister&) {
        // StaleRegister does not derive from std::exception, so the handler below would not catch
        // it. This outcome is answered without an entry in the error log.
        return ServiceResult(false, stale_register, result_code::STALE_ROSTER);
    } catch (const std::exception& e) {
        ServiceResult failed =
            database_failure(QStringLiteral("Öğrenci listesi uygulanamadı; hiçbir değişiklik yapılmadı: ") +
                                 core::error_text(e),
                             e);
        // database_failure has logged the cause and set DB_ERROR; the code is replaced because
        // callers of the sync are promised SYNC_FAILED.
        failed.code = result_code::SYNC_FAILED;
        return failed;
    }
    // The casts bring the list sizes to qint64, the type count returns, so the counters in extra
    // all have one type.
    return ServiceResult(true, summary(plan, kaynak), result_code::OK,
                         {{extra_key::CREATED, plan.count(RosterRowAction::create)},
                          {extra_key::UPDATED, plan.count(RosterRowAction::update)},
                          {extra_key::ARCHIVED, qint64(plan.to_archive.size())},
                          {extra_key::FAILED_ROWS, plan.count(RosterRowAction::failed)},
                          {extra_key::SKIPPED_ROWS, plan.count(RosterRowAction::skipped)},
                          {extra_key::ARCHIVE_SKIPPED, qint64(plan.kept.size())}});
}

// Numbers change hands first (retired, then released by the students moving), so that no write
// meets a number another student still holds.
void RosterSheetSync::write(const RosterSheetPlan& plan, const RosterSyncProgress& progress) {
    db_.retire_roster_numbers(ids_of(plan.retired));
    // Releasing all movers before the first row is written makes the order of the rows irrelevant:
    // a student may take a number whose present holder moves away in a later row.
    db_.release_roster_numbers(plan.released);
    for (qsizetype i = 0; i < plan.rows.size(); ++i) {
        // Reported for skipped and failed rows too, so the position advances evenly through the
        // roster.
        progress.row(i);
        const PlannedRosterRow& row = plan.rows[i];
        // Failed and skipped rows match neither branch and do not stop the others. An update that
        // changes nothing causes no write.
        if (row.action == RosterRowAction::create)
            db_.insert_roster_student(row.values);
        else if (row.action == RosterRowAction::update && row.changes)
            db_.write_roster_student(row.ogrenci_id, row.values, row.veli_telefon);
    }
    progress.archiving();
    // Still inside the transaction, so a failure here also undoes the rows written above.
    db_.archive_roster_students(ids_of(plan.to_archive));
}

} // namespace services
