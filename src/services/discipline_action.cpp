/*
 * Settles a student's fines and writes the matching ledger row. apply() takes up to three steps in
 * a fixed order, carries the remaining debt from one to the next, stops at the first that fails
 * and then logs the steps that were stored. pardon() clears everything with one database call and
 * logs that. Both open a durable unit before their first write and finish it after the ledger row.
 */
#include "services/discipline_action.h"

#include "core/clock.h"
#include "db/database_manager.h"

#include <QStringList>
#include <QVariant>

#include <algorithm>

namespace {

const QString step_cash = QStringLiteral("Ödeme Alındı");
const QString step_xp = QStringLiteral("XP Silindi");
const QString step_ban = QStringLiteral("Uzaklaştırma");
const QString all_steps = QStringLiteral("Toplu Disiplin/Tahsilat İşlemi");
const QString default_note = QStringLiteral("Manuel Disiplin Yönetimi");
const QString default_pardon_note = QStringLiteral("Yönetici İnisiyatifi ile Affedildi");

QString record_type(const QStringList& steps) {
    // Three names can only mean every step, which gets its own title. Two are joined, as in "Ödeme
    // Alındı + Uzaklaştırma".
    return steps.size() == 3 ? all_steps : steps.join(QStringLiteral(" + "));
}

ServiceResult failed_step(const QString& step) {
    return ServiceResult(false,
                         QStringLiteral("\"%1\" adımı kaydedilemedi; işlem bu adımda durduruldu.").arg(step),
                         result_code::DB_ERROR);
}

} // namespace

std::optional<QDate> discipline::running_ban_end(const QVariant& stored, const QDate& today) {
    // An empty or malformed text parses to an invalid date. A ban whose end equals today is
    // already over.
    const QDate end = QDate::fromString(stored.toString(), QStringLiteral("yyyy-MM-dd"));
    return end.isValid() && end > today ? std::optional(end) : std::nullopt;
}

ServiceResult DisciplineAction::apply(qint64 ogrenci_id, const Input& input) {
    // Negative amounts count as not entered, here and in the step tests below.
    if (input.tl <= 0 && input.xp <= 0 && input.mah_gun <= 0)
        return ServiceResult(
            false, QStringLiteral("Nakit, XP veya Mahrumiyet süresi için herhangi bir veri girmediniz."),
            result_code::INVALID_INPUT);
    QString aciklama = input.aciklama.isEmpty() ? default_note : input.aciklama;
    // Starts from the debt the dialog showed, not from a new read, and changes only after a step
    // was stored, so it can be reported as the remaining debt at any exit.
    double borc = input.mevcut_borc;
    sql::DurableUnit unit = db.begin_durable_unit();
    QStringList steps;
    std::optional<ServiceResult> failure;
    if (input.tl > 0) {
        // Overpaying leaves no negative debt: 50 against a debt of 30 gives 0, while the full 50
        // is still passed on as cash.
        const double kalan = std::max(0.0, borc - input.tl);
        // Cash and points settle the debt only; the stored ban end stays until a ban step or a
        // pardon. Each step stores its writes together or not at all.
        if (db.take_payment(ogrenci_id, input.tl, kalan)) {
            borc = kalan;
            steps << step_cash;
        } else {
            failure = failed_step(step_cash);
        }
    }
    if (!failure && input.xp > 0) {
        // Points clear a debt only when no cash was entered, and then the whole of it whatever
        // their number: 5 points against a debt of 20 leave 0. With 10 in cash against 20, the
        // other 10 stay owed.
        const bool settles = input.tl <= 0 && borc > 0;
        if (db.deduct_points(ogrenci_id, input.xp, settles)) {
            if (settles)
                borc = 0.0;
            steps << step_xp;
        } else {
            failure = failed_step(step_xp);
        }
    }
    if (!failure && input.mah_gun > 0) {
        // A running ban is extended from its end, not from today: 3 days added to a ban with 4
        // days left end 7 days from now.
        const QDate start = input.mevcut_mah.value_or(core::clock().today());
        const QString end = start.addDays(input.mah_gun).toString(QStringLiteral("yyyy-MM-dd"));
        // The debt is passed along with the ban end, so it must be the running figure; mevcut_borc
        // would bring back what an earlier step settled.
        if (db.update_ogrenci_ceza(ogrenci_id, borc, end)) {
            aciklama += QStringLiteral(" (+%1 Gün Uzaklaştırma)").arg(input.mah_gun);
            steps << step_ban;
        } else {
            failure = failed_step(step_ban);
        }
    }
    // The ledger amounts follow the stored steps, not the input: a failed step is logged with 0.
    const bool cash_stored = steps.contains(step_cash);
    const bool xp_stored = steps.contains(step_xp);
    // The order of the tests matters. Without a stored step no row is written; after a failed step
    // the row is still written, but `!failure` keeps that step's message from being replaced.
    if (!steps.isEmpty() &&
        !db.disiplin_kaydi_ekle(ogrenci_id, record_type(steps), aciklama, xp_stored ? input.xp : 0,
                                cash_stored ? input.tl : 0.0) &&
        !failure)
        failure = ServiceResult(false, QStringLiteral("Disiplin kaydı yazılamadı."), result_code::DB_ERROR);
    // Reached after a failed step too, so the steps stored before it are kept together with their
    // ledger row.
    unit.finish();
    if (failure) {
        failure->extra.insert(extra_key::KALAN_BORC, borc);
        return *failure;
    }
    return ServiceResult(true, QStringLiteral("İşlem başarıyla disiplin siciline işlendi."), result_code::OK,
                         {{extra_key::KALAN_BORC, borc}});
}

ServiceResult DisciplineAction::pardon(qint64 ogrenci_id, const QString& aciklama) {
    sql::DurableUnit unit = db.begin_durable_unit();
    if (!db.borcu_sil_affet(ogrenci_id))
        return ServiceResult(false, QStringLiteral("\"Cezalar Affedildi\" adımı kaydedilemedi."),
                             result_code::DB_ERROR);
    // Logged with 0 points and 0.0 cash, because a pardon takes neither.
    const bool logged = db.disiplin_kaydi_ekle(ogrenci_id, QStringLiteral("Cezalar Affedildi"),
                                               aciklama.isEmpty() ? default_pardon_note : aciklama, 0, 0.0);
    unit.finish();
    if (!logged)
        return ServiceResult(false, QStringLiteral("Disiplin kaydı yazılamadı."), result_code::DB_ERROR);
    return ServiceResult(true, QStringLiteral("Öğrencinin cezaları temizlendi."));
}
