/*
 * Reads the lending limits from the settings; the loan period and the open-loan limit throw on a
 * value that is no whole number, while the renewal limit falls back to 1.
 */
#include "rules/loan_settings.h"

#include "core/py_text.h"
#include "core/text_rules.h"

#include <algorithm>

namespace services::loan_settings {

namespace {

const core::Setting active_loans{QStringLiteral("gunluk_kitap_limiti"), 2};

} // namespace

qint64 loan_days(core::SettingsReader& db) {
    return core::py_int_or_raise(LOAN_DAYS.read(db));
}

qint64 renewal_limit(core::SettingsReader& db) {
    const QString text = RENEWAL_LIMIT.read(db).toString();
    const QList<uint> code_points = text.toUcs4();
    // A sign or blank fails this test, so "-2" and " 3" both give 1.
    const bool digits_only =
        !code_points.isEmpty() && std::all_of(code_points.cbegin(), code_points.cend(),
                                              [](uint cp) { return core::is_py_decimal(cp); });
    return digits_only ? core::py_int(text).value_or(1) : 1;
}

qint64 active_loan_limit(core::SettingsReader& db) {
    return core::py_int_or_raise(active_loans.read(db));
}

} // namespace services::loan_settings
