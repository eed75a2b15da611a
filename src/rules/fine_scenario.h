#pragma once

#include <QDate>
#include <QString>

#include <optional>

// The fine scenarios of setting `ceza_senaryo` and what each does: "Para" and "Ambargo" charge
// money for late days, "Mahrumiyet" bans borrowing for them, "Hibrit" does both, and any other
// text charges nothing. "Ambargo" also refuses loans to a student in debt.
namespace services {

// Whether a student with an unpaid debt may not borrow.
bool scenario_blocks_debtors(const QString& senaryo);
// Whether late days become borrowing-ban days, and a running ban refuses loans.
bool scenario_bans(const QString& senaryo);
// Whether late days are charged as money.
bool scenario_charges_money(const QString& senaryo);

// What a late return brings: money added to the debt (TL, not rounded) and days of ban.
struct LateFine {
    double money = 0.0;
    qint64 ban_days = 0;
    bool charges_anything() const { return money > 0 || ban_days > 0; }
};

// The fine for net_days late working days, grace days already taken off.
LateFine late_fine(const QString& senaryo, qint64 net_days, double daily_fee);

// The last day of a ban of ban_days more days: counted from the end of a ban still running
// after today, otherwise from today.
QDate extended_ban_end(const std::optional<QDate>& running_end, const QDate& today, qint64 ban_days);

} // namespace services
