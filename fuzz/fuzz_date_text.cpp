// The date reader: any text against any pattern answers without failing, a day it answers
// exists, and the stored form of a day reads back as that day.
#include "fuzz_support.h"

#include "core/app_error.h"
#include "rules/date_text.h"
#include "rules/library_calendar_policy.h"

namespace {

void check_read(const QString& text, const QString& pattern) {
    const auto day = services::read_date(text, pattern);
    if (day) {
        fuzz::require(day->isValid(), "read_date answers a day that does not exist");
        fuzz::require(services::read_date(services::iso_date_text(*day), services::ISO_DATE_FORMAT) == day,
                      "the stored form of a day does not read back");
    }
    try {
        fuzz::require(services::read_date_or_raise(text, pattern) == day,
                      "read_date_or_raise answers otherwise");
    } catch (const core::ValueError&) {
        fuzz::require(!day, "read_date_or_raise refuses a day read_date reads");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString input = fuzz::text_of(data, size);
    // A first line, when there is one, is a pattern of its own; the rest is read by it too.
    const qsizetype line_end = input.indexOf(u'\n');
    const QString text = line_end < 0 ? input : input.mid(line_end + 1);
    if (line_end >= 0)
        check_read(text, input.left(line_end));
    for (const QString& format : services::LibraryCalendarPolicy::DATE_FORMATS)
        check_read(text, format);
    try {
        const QDate day = services::LibraryCalendarPolicy::parse_date(text);
        fuzz::require(day.isValid(), "parse_date answers a day that does not exist");
    } catch (const core::ValueError&) {
    }
    return 0;
}
