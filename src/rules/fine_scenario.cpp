/*
 * Maps the exact scenario text to its effects; late_fine combines two of the tests, so "Hibrit"
 * with 3 days at 1.5 gives 4.5 and 3 ban days.
 */
#include "rules/fine_scenario.h"

namespace services {

bool scenario_blocks_debtors(const QString& senaryo) {
    return senaryo == u"Ambargo";
}

bool scenario_bans(const QString& senaryo) {
    return senaryo == u"Mahrumiyet" || senaryo == u"Hibrit";
}

bool scenario_charges_money(const QString& senaryo) {
    return senaryo == u"Para" || senaryo == u"Hibrit" || senaryo == u"Ambargo";
}

LateFine late_fine(const QString& senaryo, qint64 net_days, double daily_fee) {
    return {scenario_charges_money(senaryo) ? double(net_days) * daily_fee : 0.0,
            scenario_bans(senaryo) ? net_days : 0};
}

QDate extended_ban_end(const std::optional<QDate>& running_end, const QDate& today, qint64 ban_days) {
    // A ban ending on the 10th, extended by 5 days on the 3rd, ends on the 15th.
    const QDate from = running_end && *running_end > today ? *running_end : today;
    return from.addDays(ban_days);
}

} // namespace services
