// Returning a copy: a lost copy goes back on the shelf; a copy on loan is taken back, a late
// return charged while fines are on, the reading game awarded and the next holder named.
#include "services/loan_service.h"

#include "core/clock.h"
#include "core/output.h"
#include "core/py_text.h"
#include "core/text_rules.h"
#include "db/database_manager.h"
#include "rules/date_text.h"
#include "rules/fine_scenario.h"
#include "rules/fine_settings.h"
#include "services/loan_records.h"

namespace {

namespace fine_settings = services::fine_settings;
using services::LateFine;
using Award = DatabaseManager::ReturnGamificationResult;

// What a late return brings, worked out before anything is written.
struct LateCharge {
    qint64 ogrenci_id = 0;
    qint64 net_days = 0;
    LateFine fine;
    // Set when the charge bans: the ban's new last day.
    std::optional<QDate> ban_end;
};

void report_fine_failure(const std::exception& e) {
    core::print_line(QStringLiteral("Ceza hesaplama hatası (İade): ") + core::error_text(e));
}

// The charge for net late days by the fine settings; nothing within the grace days. Throws
// for a grace or fee setting that is no number.
std::optional<LateCharge> charge_for_late_days(DatabaseManager& db, qint64 ogrenci_id, qint64 late_days) {
    const qint64 grace = fine_settings::tolerance_days(db);
    if (late_days <= grace)
        return std::nullopt;
    const QString senaryo = fine_settings::senaryo(db);
    const double daily_fee = fine_settings::daily_fee(db);
    LateCharge charge;
    charge.ogrenci_id = ogrenci_id;
    charge.net_days = late_days - grace;
    charge.fine = services::late_fine(senaryo, charge.net_days, daily_fee);
    return charge;
}

// The ban's new last day, lengthening a ban still running. A fine record that could not be read
// stops the charge: counting from today would cut short a ban the student is already serving.
void add_ban_end(DatabaseManager& db, LateCharge& charge, const QDate& today) {
    const auto ceza = db.get_ogrenci_ceza_bilgisi(charge.ogrenci_id);
    if (!ceza)
        throw core::AppError(QStringLiteral("Öğrencinin ceza bilgisi okunamadı."));
    const auto running =
        services::read_date((*ceza)[u"mahrumiyet_bitis"].toString(), services::ISO_DATE_FORMAT);
    charge.ban_end = services::extended_ban_end(running, today, charge.fine.ban_days);
}

// What the open loan's return brings, or nothing when it is not late enough, the scenario
// charges nothing, or the computation fails (reported; the return goes on).
std::optional<LateCharge> late_charge(DatabaseManager& db, const services::OpenLoan& loan) {
    try {
        const QString due_text = loan.son_teslim_tarihi.toString();
        if (due_text.isEmpty())
            return std::nullopt;
        const QDate due = services::read_date_or_raise(due_text, services::ISO_DATE_FORMAT);
        const QDate today = core::clock().today();
        const qint64 late_days = db.hesapla_is_gunu(due, today);
        if (late_days <= 0)
            return std::nullopt;
        auto charge = charge_for_late_days(db, loan.ogrenci_id, late_days);
        if (!charge || !charge->fine.charges_anything())
            return std::nullopt;
        if (charge->fine.ban_days > 0)
            add_ban_end(db, *charge, today);
        return charge;
    } catch (const std::exception& e) {
        report_fine_failure(e);
        return std::nullopt;
    }
}

QString charge_description(const LateCharge& charge) {
    QString text = QStringLiteral("Geciken Kitap İadesi (%1 Gün)").arg(charge.net_days);
    if (charge.fine.ban_days > 0)
        text += QStringLiteral(" + %1 Gün Uzaklaştırma").arg(charge.fine.ban_days);
    return text;
}

// Books the charge, the debt (and ban) with its one ledger entry, all or nothing: a ledger row
// without its debt, or a debt without its row, would set the two at odds. Called only once the
// return is stored, so a failed return retried later is never charged twice. In the step-by-step
// return a failed booking is reported and leaves the return as it is; in the all-or-nothing one
// it undoes the return too.
void book_late_charge(DatabaseManager& db, const LateCharge& charge, sql::UnitUndo undo) {
    try {
        db.book_fine(charge.ogrenci_id, charge.fine.money, charge.ban_end, QStringLiteral("Otomatik Ceza"),
                     charge_description(charge));
    } catch (const std::exception& e) {
        if (undo == sql::UnitUndo::whole_unit)
            throw;
        report_fine_failure(e);
    }
}

// The reading-game award of the return. In the step-by-step return the return is already
// stored, so a failing award is logged and counts as no award rather than turning the return
// into a failure; in the all-or-nothing one it undoes the return too.
Award award_reading(DatabaseManager& db, qint64 ogrenci_id, const QString& kitap_id, sql::UnitUndo undo) {
    try {
        return db.apply_return_gamification(ogrenci_id, kitap_id);
    } catch (const std::exception& e) {
        if (undo == sql::UnitUndo::whole_unit)
            throw;
        core::log_ignored_error(e);
        return Award();
    }
}

// The oldest waiting reservation of the title, or none; a failed look-up counts as none.
QVariant next_holder(DatabaseManager& db, const sql::Row& kitap) {
    try {
        if (const auto next = db.find_next_reservation(kitap[u"isbn"].toString()))
            return QVariant::fromValue(*next);
    } catch (const std::exception&) {
    }
    return QVariant();
}

QString success_message(const sql::Row& kitap, const Award& award) {
    QString text = u'\'' + kitap[u"kitap_adi"].toString() + QStringLiteral("' başarıyla iade alındı.");
    if (award.awarded) {
        text += QStringLiteral("\n+%1 deneyim puanı kazanıldı.").arg(award.xp);
        if (award.badge)
            text += QStringLiteral("\nYeni rozet: ") + *award.badge;
    }
    return text;
}

// A copy marked lost has turned up: back on the shelf, with no fine, award or queue.
ServiceResult shelve_found_copy(DatabaseManager& db, const QString& kitap_id, const sql::Row& kitap) {
    const auto written = db.update_book_status(kitap_id, STATUS_RAFTA);
    if (!written.is_true)
        return ServiceResult(false, written.text, result_code::DB_ERROR);
    return ServiceResult(true, QStringLiteral("Kayıp olarak işaretlenen kitap bulundu ve rafa kaldırıldı."),
                         result_code::BOOK_LOST_FOUND, {{extra_key::KITAP, QVariant::fromValue(kitap)}});
}

// What taking a copy back did: the return's own write failed, or whose loan it closed and
// what it awarded.
struct TakenBack {
    std::optional<QString> write_error;
    std::optional<qint64> ogrenci_id;
    Award award;
};

// Takes the copy back in one durable unit: the loan closed, a late return charged while fines
// are on, the reading game awarded. `undo` says what a failed charge or award undoes (see
// book_late_charge); with UnitUndo::whole_unit every failure throws, with nothing stored.
TakenBack take_back(DatabaseManager& db, const QString& kitap_id, sql::UnitUndo undo) {
    sql::DurableUnit unit = db.begin_durable_unit(undo);
    // Without a unit of its own (someone's work is pending) each write is committed as it comes,
    // so a failure half-way could not be undone whole: the step-by-step return is the only one.
    if (undo == sql::UnitUndo::whole_unit && !unit.gathers())
        throw core::AppError(QStringLiteral("İade tek birimde toplanamadı."));
    const bool fines_on = fine_settings::switched_on(db);
    const auto loan = services::find_open_loan(db, kitap_id);
    const auto charge = fines_on && loan ? late_charge(db, *loan) : std::nullopt;

    const auto written = db.return_book(kitap_id);
    if (!written.is_true) {
        if (undo == sql::UnitUndo::whole_unit)
            throw core::AppError(written.text);
        return {written.text, std::nullopt, Award()};
    }
    if (charge)
        book_late_charge(db, *charge, undo);

    const Award award = loan ? award_reading(db, loan->ogrenci_id, kitap_id, undo) : Award();
    unit.finish();
    return {std::nullopt, loan ? std::optional(loan->ogrenci_id) : std::nullopt, award};
}

} // namespace

ServiceResult LoanService::return_book(const QString& kitap_id_text) {
    const QString kitap_id = core::py_strip(kitap_id_text);
    if (kitap_id.isEmpty())
        return ServiceResult(false, QStringLiteral("İade işlemi için Kitap ID okutun veya girin."),
                             result_code::MISSING_FIELDS);
    const auto kitap = db.find_book_by_id(kitap_id);
    if (!kitap)
        return ServiceResult(false,
                             u'\'' + kitap_id + QStringLiteral("' numaralı kitap sistemde kayıtlı değil."),
                             result_code::BOOK_NOT_FOUND);
    const QString durum = services::copy_state(*kitap);
    if (durum == STATUS_RAFTA)
        return ServiceResult(false, QStringLiteral("Bu kitap zaten rafta görünüyor. İade alınamaz."),
                             result_code::ALREADY_ON_SHELF);
    if (durum == STATUS_KAYIP)
        return shelve_found_copy(db, kitap_id, *kitap);

    // The return, its charge and its award reach the disk in one commit, first all or nothing:
    // no savepoint then copies (and encrypts) once more every page the charge and the award
    // write. Should any write of it fail, all of it is undone and the return is made again step
    // by step, where a failed charge or award is reported and leaves the return standing.
    std::optional<TakenBack> taken;
    try {
        taken = take_back(db, kitap_id, sql::UnitUndo::whole_unit);
    } catch (const std::exception&) {
        // Nothing of it is stored; the step-by-step return answers for it.
    }
    if (!taken)
        taken = take_back(db, kitap_id, sql::UnitUndo::each_operation);
    if (taken->write_error)
        return ServiceResult(false, *taken->write_error, result_code::DB_ERROR);
    return ServiceResult(
        true, success_message(*kitap, taken->award), result_code::OK,
        {{extra_key::KITAP, QVariant::fromValue(*kitap)},
         {extra_key::SIRADAKI, next_holder(db, *kitap)},
         {extra_key::OGRENCI_ID, taken->ogrenci_id ? QVariant(*taken->ogrenci_id) : QVariant()},
         {extra_key::GAMIFICATION, QVariant::fromValue(taken->award)}});
}
