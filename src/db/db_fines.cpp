// Working days and live fines: the arithmetic of late returns, computed on demand and never
// stored.
#include "db/database_manager.h"

#include "core/app_error.h"
#include "core/clock.h"
#include "core/output.h"
#include "rules/calendar_settings.h"
#include "rules/date_text.h"
#include "rules/fine_scenario.h"
#include "rules/fine_settings.h"
#include "rules/library_calendar_policy.h"

#include <algorithm>

namespace {

namespace fine_settings = services::fine_settings;

struct FineRules {
    qint64 tolerance = 0;
    QString senaryo;
    double daily_fee = 0.0;
};

// What one loan late by late_days working days brings: grace days are taken off each loan on
// its own.
DatabaseManager::LiveFine fine_of_loan(qint64 late_days, const FineRules& rules) {
    if (late_days <= rules.tolerance)
        return {};
    const services::LateFine fine =
        services::late_fine(rules.senaryo, late_days - rules.tolerance, rules.daily_fee);
    return {fine.money, fine.ban_days};
}

// The due day of a loan row; nothing when the stored text is not in the stored form.
std::optional<QDate> due_day(const sql::Row& loan) {
    return services::read_date(loan[0].toString(), services::ISO_DATE_FORMAT);
}

// The due day of one student's loan row; nothing when it has none (NULL or empty). A text not in
// the stored form throws core::ValueError, so that the loan is named as it is left out.
std::optional<QDate> stated_due_day(const sql::Row& loan) {
    const QString text = loan[0].toString();
    if (text.isEmpty())
        return std::nullopt;
    return services::read_date_or_raise(text, services::ISO_DATE_FORMAT);
}

// Open loans as the loans table holds them, by id: the engine may walk whichever index of the
// open loans it likes, and the money is still added up in the one order, to the same last digit.
// The id is the row's last column.
sql::Rows in_loan_order(sql::Rows loans) {
    std::sort(loans.begin(), loans.end(), [](const sql::Row& a, const sql::Row& b) {
        return a.at(a.size() - 1).toLongLong() < b.at(b.size() - 1).toLongLong();
    });
    return loans;
}

// The days that count as working days for fines, read from the settings.
services::LibraryCalendarPolicy fine_calendar(DatabaseManager& db) {
    const bool weekends_count = services::calendar_settings::weekends_open(db);
    return services::LibraryCalendarPolicy(!weekends_count, db.get_tatiller());
}

} // namespace

services::DaySet DatabaseManager::get_tatiller() {
    const QString text = services::calendar_settings::holiday_text(*this);
    try {
        return services::LibraryCalendarPolicy::parse_holidays(text);
    } catch (const core::ValueError& e) {
        core::print_line(QStringLiteral("Tatil ayrıştırma hatası: ") + e.message());
        return {};
    }
}

qint64 DatabaseManager::hesapla_is_gunu(const QDate& baslangic, const QDate& bitis) {
    if (baslangic >= bitis)
        return 0;
    return fine_calendar(*this).count_open_days(baslangic, bitis);
}

DatabaseManager::LiveFine DatabaseManager::get_canli_ceza_durumu(qint64 ogrenci_id) {
    LiveFine total;
    try {
        if (!fine_settings::switched_on(*this))
            return {};
        const QDate today = core::clock().today();
        const sql::Rows loans = conn.execute(QStringLiteral("SELECT son_teslim_tarihi FROM Odunc_Islemleri "
                                                            "WHERE ogrenci_id = ? AND teslim_tarihi IS NULL"),
                                             {ogrenci_id})
                                    .fetchall();
        // A braced list reads in order: grace days, scenario, daily fee.
        const FineRules rules{fine_settings::tolerance_days(*this), fine_settings::senaryo(*this),
                              fine_settings::daily_fee(*this)};
        for (const sql::Row& loan : loans) {
            // A due text that cannot be read leaves that loan out, named; the others still count.
            try {
                if (const auto due = stated_due_day(loan)) {
                    const LiveFine fine = fine_of_loan(hesapla_is_gunu(*due, today), rules);
                    total.money += fine.money;
                    total.ban_days += fine.ban_days;
                }
            } catch (const core::ValueError& e) {
                core::print_line(QStringLiteral("Canlı ceza hesaplama hatası: ") + e.message());
            }
        }
    } catch (const std::exception& e) {
        core::print_line(QStringLiteral("Canlı ceza hesaplama hatası: ") + core::error_text(e));
        return {};
    }
    return total;
}

QHash<qint64, DatabaseManager::LiveFine> DatabaseManager::get_canli_ceza_durumlari() {
    // One pass over the open loans with the settings read once: the same sums as asking
    // get_canli_ceza_durumu student by student, without a scan of the loans per student.
    QHash<qint64, LiveFine> by_student;
    try {
        if (!fine_settings::switched_on(*this))
            return {};
        const QDate today = core::clock().today();
        const sql::Rows loans = in_loan_order(
            conn.execute(QStringLiteral("SELECT son_teslim_tarihi, ogrenci_id, islem_id FROM Odunc_Islemleri "
                                        "WHERE teslim_tarihi IS NULL"))
                .fetchall());
        const FineRules rules{fine_settings::tolerance_days(*this), fine_settings::senaryo(*this),
                              fine_settings::daily_fee(*this)};
        if (loans.isEmpty())
            return {};
        const services::LibraryCalendarPolicy calendar = fine_calendar(*this);
        for (const sql::Row& loan : loans) {
            if (const auto due = due_day(loan)) {
                const LiveFine fine = fine_of_loan(calendar.count_open_days(*due, today), rules);
                LiveFine& total = by_student[loan[1].toLongLong()];
                total.money += fine.money;
                total.ban_days += fine.ban_days;
            }
        }
    } catch (const std::exception& e) {
        core::print_line(QStringLiteral("Canlı ceza hesaplama hatası: ") + core::error_text(e));
        return {};
    }
    return by_student;
}

double DatabaseManager::get_toplam_canli_kasa_bekleyen() {
    // Summed loan by loan with the same working-day fine as each student's live fine, so the
    // money the dashboard expects is the money returns will charge. Each due day's fine is
    // computed once for the day and the settings (see LoanFineMemo): after a desk action only
    // the overdue loans' due days are read again.
    double total = 0.0;
    try {
        const bool fines_on = fine_settings::switched_on(*this);
        const QString senaryo = fine_settings::senaryo(*this);
        if (!fines_on || !services::scenario_charges_money(senaryo))
            return 0.0;
        const QDate today = core::clock().today();
        const sql::Rows loans = in_loan_order(
            conn.execute(QStringLiteral("SELECT son_teslim_tarihi, islem_id FROM Odunc_Islemleri "
                                        "WHERE teslim_tarihi IS NULL AND son_teslim_tarihi < ?"),
                         {services::iso_date_text(today)})
                .fetchall());
        const FineRules rules{fine_settings::tolerance_days(*this), senaryo, fine_settings::daily_fee(*this)};
        const services::LibraryCalendarPolicy calendar = fine_calendar(*this);
        // Taken after the settings were read: a default one of them stored counts as read.
        const quint64 settings_at = conn.watched_table_changes();
        if (fine_memo_.today != today || fine_memo_.settings_at != settings_at)
            fine_memo_ = {today, settings_at, {}};
        for (const sql::Row& loan : loans) {
            const QString due_text = loan[0].toString();
            auto known = fine_memo_.money_by_due_text.constFind(due_text);
            if (known == fine_memo_.money_by_due_text.cend()) {
                const auto due = due_day(loan);
                known = fine_memo_.money_by_due_text.insert(
                    due_text,
                    due ? std::optional(fine_of_loan(calendar.count_open_days(*due, today), rules).money)
                        : std::nullopt);
            }
            if (*known)
                total += **known;
        }
    } catch (const std::exception& e) {
        fine_memo_ = {};
        core::print_line(QStringLiteral("Toplam canlı kasa hesabı hatası: ") + core::error_text(e));
        return 0.0;
    }
    return total;
}
