/*
 * Tells what a student owes, as lines of text or as a yes or no, by joining the stored fine record
 * with the live fine passed in. Both answers read debt and ban end through the same helpers, and
 * today is a parameter, so no clock is read here.
 */
#include "services/student_card.h"

#include "core/py_text.h"
#include "rules/date_text.h"
#include "rules/money_text.h"

#include <algorithm>

namespace student_card {

namespace {

std::optional<QDate> stored_day(const QVariant& value) {
    if (core::is_none(value))
        return std::nullopt;
    return services::read_date(value.toString(), services::ISO_DATE_FORMAT);
}

double settled_debt(const sql::Row& fine_record) {
    const QVariant& debt = fine_record[u"ceza_borcu"];
    if (core::is_none(debt))
        return 0.0;
    // A stored value that cannot be read as a number counts as no debt.
    return core::py_float_value(debt).value_or(0.0);
}

} // namespace

bool ban_is_running(const QVariant& mahrumiyet_bitis, const QDate& today) {
    const auto end = stored_day(mahrumiyet_bitis);
    // The end day itself is already free: a ban ending on 10 March no longer runs on 10 March.
    return end && *end > today;
}

QString ban_end_to_show(const QVariant& mahrumiyet_bitis, qint64 live_ban_days, const QDate& today) {
    const QString stored = core::is_none(mahrumiyet_bitis) ? QString() : mahrumiyet_bitis.toString();
    const auto end = stored_day(mahrumiyet_bitis);
    // Without live days only a readable end before today is hidden; an end of today, or text that
    // is not a date, is shown as stored.
    if (live_ban_days <= 0)
        return end && *end < today ? QString() : stored;
    if (stored.isEmpty())
        return services::iso_date_text(today.addDays(live_ban_days));
    if (!end)
        return stored;
    // Live days extend the later of the two dates. On 10 March with 3 live days, a stored end of
    // 15 March gives 18 March, and one of 1 March gives 13 March.
    return services::iso_date_text(std::max(*end, today).addDays(live_ban_days));
}

QStringList fine_notes(const std::optional<sql::Row>& fine_record, const DatabaseManager::LiveFine& live,
                       const QDate& today) {
    // A student without a record has zero debt and a null ban end, so live amounts still produce
    // their notes.
    const double debt = fine_record ? settled_debt(*fine_record) : 0.0;
    const QVariant stored_end = fine_record ? (*fine_record)[u"mahrumiyet_bitis"] : QVariant();
    const QString ban_end = ban_end_to_show(stored_end, live.ban_days, today);
    QStringList notes;
    if (debt > 0)
        notes << QStringLiteral("Kesinleşmiş Borç: ") + services::money_text(debt) + QStringLiteral(" TL");
    if (live.money > 0)
        notes << QStringLiteral("İade Bekleyen Gecikme Cezası: ") + services::money_text(live.money) +
                     QStringLiteral(" TL");
    if (!ban_end.isEmpty())
        notes << QStringLiteral("Cezalı (Bitiş: ") + ban_end + QStringLiteral(")");
    return notes;
}

bool has_something_to_settle(const sql::Row& fine_record, const DatabaseManager::LiveFine& live,
                             const QDate& today) {
    return settled_debt(fine_record) > 0 || ban_is_running(fine_record[u"mahrumiyet_bitis"], today) ||
           live.money > 0 || live.ban_days > 0;
}

} // namespace student_card
