// The number readers and writers of the stored data: whatever the text, they answer without
// failing, agree with one another, and what they write reads back as the same number.
#include "fuzz_support.h"

#include "core/app_error.h"
#include "core/py_text.h"

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>

namespace {

bool same_double(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || std::bit_cast<quint64>(a) == std::bit_cast<quint64>(b);
}

template <typename Read> bool raises(Read read) {
    try {
        read();
        return false;
    } catch (const core::ValueError&) {
        return true;
    }
}

// A second opinion from the C library on texts of ASCII digits, points, exponents and signs only,
// which it reads by the same rules (in the "C" locale): the whole text must be one number, and
// past the double range it answers inf or 0 as Python does.
void compare_with_c_library(const QString& text) {
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    const std::string ascii = text.toStdString();
    if (ascii.empty() || ascii.find_first_not_of("0123456789.eE+-") != std::string::npos)
        return;
    const char* begin = ascii.c_str();
    char* end = nullptr;
    const double real = strtod_l(begin, &end, c_locale);
    const bool real_read = end == begin + ascii.size();
    const auto ours = core::py_float(text);
    fuzz::require(ours.has_value() == real_read && (!real_read || same_double(*ours, real)),
                  "py_float differs from strtod");
    errno = 0;
    const long long whole = strtoll_l(begin, &end, 10, c_locale);
    const bool whole_read = end == begin + ascii.size() && errno == 0;
    const auto ours_whole = core::py_int(text);
    fuzz::require(ours_whole.has_value() == whole_read && (!whole_read || *ours_whole == whole),
                  "py_int differs from strtoll");
}

void check_written_float(double value) {
    const auto back = core::py_float(core::py_float_repr(value));
    fuzz::require(back && same_double(*back, value), "py_float_repr does not read back as the same double");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = fuzz::text_of(data, size);
    const auto whole = core::py_int(text);
    const auto real = core::py_float(text);
    if (whole) {
        fuzz::require(real && *real == double(*whole),
                      "float() refuses or reads otherwise a text int() reads");
        fuzz::require(core::py_int(QString::number(*whole)) == whole, "a whole number does not read back");
    }
    if (real)
        check_written_float(*real);
    compare_with_c_library(text);
    fuzz::require(raises([&] { core::py_int_or_raise(text); }) == !whole,
                  "py_int_or_raise and py_int disagree");
    fuzz::require(raises([&] { core::py_float_or_raise(text); }) == !real,
                  "py_float_or_raise and py_float disagree");
    if (size >= sizeof(double)) {
        double value;
        std::memcpy(&value, data, sizeof value);
        check_written_float(value);
        fuzz::require(raises([&] { core::py_int_or_raise(value); }) == !core::py_int_value(value).has_value(),
                      "py_int_or_raise and py_int_value disagree on a float");
    }
    return 0;
}
