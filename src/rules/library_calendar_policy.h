#pragma once

#include "core/app_error.h"
#include "core/settings_reader.h"
#include "rules/day_set.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace services {

class OpenLoanStore;

// The last day a due date may fall on: the stored and the shown forms hold four-digit years, so a
// later day would be stored as an empty text that no rule reads.
inline const QDate LAST_DUE_DAY{9999, 12, 31};
// Whether a due day can be stored and shown.
inline bool is_storable_due_day(const QDate& day) {
    return day.isValid() && day <= LAST_DUE_DAY;
}
// The refusal of a lending, renewal or rescheduling whose due day would fall after LAST_DUE_DAY.
inline const QString DUE_DAY_PAST_CALENDAR =
    QStringLiteral("Son teslim tarihi 31.12.9999 tarihinden sonraya düşüyor ve kaydedilemez. Lütfen "
                   "ayarlardaki tatil günlerini ve ödünç gün sayısını kontrol edin.");

// The one place that knows on which days the library is closed (listed holidays, and Saturdays
// and Sundays while weekends count as closed) and that turns a start day and a loan period into
// a due day on an open day. Due days only ever move forward. Built afresh for every operation,
// so a changed setting applies to the next one.
class LibraryCalendarPolicy {
public:
    // The written forms of a day, tried in this order.
    static inline const QStringList DATE_FORMATS = {QStringLiteral("%d.%m.%Y"), QStringLiteral("%d/%m/%Y"),
                                                    QStringLiteral("%Y-%m-%d")};

    // Throws core::ValueError when holiday_text names a day that cannot be read.
    explicit LibraryCalendarPolicy(bool weekends_closed = true, const QString& holiday_text = QString());
    LibraryCalendarPolicy(bool weekends_closed, DaySet holidays);

    // From the settings `ceza_haftasonu_dahil` (exactly "1": weekends are open) and
    // `ceza_tatiller` (the closed-days text); missing keys are stored with "0" and "".
    static LibraryCalendarPolicy from_db(core::SettingsReader& db);

    // A day from a text in one of DATE_FORMATS, blanks around it ignored; throws core::ValueError
    // "Geçersiz tarih: " followed by the trimmed text.
    static QDate parse_date(const QString& value);
    // Every day a closed-days text names: items between commas, each one day or a range
    // "first - last" (ends in either order). Throws core::ValueError at the first unreadable day.
    static DaySet parse_holidays(const QString& holiday_text);

    bool weekends_closed() const { return weekends_closed_; }
    const DaySet& holidays() const { return holidays_; }

    bool is_closed(const QDate& day) const;
    // The first day from due_date on that is not closed.
    QDate normalize_due_date(const QDate& due_date) const;
    // start_date plus loan_days (a whole number or a text holding one), moved to an open day.
    // Throws core::ValueError when loan_days is not a whole number.
    QDate build_due_date(const QDate& start_date, const QVariant& loan_days) const;
    // Number of open days d with after < d <= until (0 when until is not after `after`).
    qint64 count_open_days(const QDate& after, const QDate& until) const;

    // Moves every open loan due on a closed day to the next open day, all in one write;
    // answers how many moved. Unreadable stored due dates are skipped; a failed write changes
    // nothing and is thrown. A move past LAST_DUE_DAY refuses the whole rescheduling before
    // anything is written (core::ValueError with DUE_DAY_PAST_CALENDAR).
    qsizetype reschedule_active_due_dates(OpenLoanStore& loans) const;

private:
    bool weekends_closed_;
    DaySet holidays_;
};

// The due date the loan page offers for a loan made on `start_date`: the settings' calendar,
// or, when the stored closed-days text cannot be read, the weekends alone (logged as an ignored
// error). A broken setting must not keep the window from opening, since the settings dialog
// that mends it lives in that window.
QDate preset_due_date(core::SettingsReader& db, const QDate& start_date, const QVariant& loan_days);

} // namespace services
