/*
 * Turns ASCII text into the bar and space widths of a Code 128 symbol. symbol_values picks the
 * start code, the data values and the set switches; widths then adds the check value and the stop
 * pattern and translates each value through the pattern table. Every pattern before the stop has
 * six widths, so each begins with a bar and ends with a space, which lets a caller tell bars from
 * spaces by even and odd index.
 */
#include "documents/code128.h"

#include <array>

namespace code128 {

namespace {

// Bar and space widths of the symbol values 0 to 105 (the three start codes last).
constexpr std::array<const char*, 106> patterns = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232"};
constexpr const char* stop_pattern = "2331112";

enum class Set { a, b, c };
constexpr int code_c = 99, code_b = 100, code_a = 101;
constexpr int start_a = 103, start_b = 104, start_c = 105;

bool is_digit(QChar ch) {
    return ch >= u'0' && ch <= u'9';
}

int digit_run(const QString& text, qsizetype from) {
    qsizetype end = from;
    while (end < text.size() && is_digit(text[end]))
        ++end;
    return int(end - from);
}

// Set A for a control character, B otherwise (set B has the lower-case letters, A does not).
Set letter_set(QChar ch) {
    return ch.unicode() < 32 ? Set::a : Set::b;
}

// In set A a tab (9) becomes 73; in A and B alike "A" (65) becomes 33. The caller must have made
// sure that the set can hold the character.
int letter_value(QChar ch, Set set) {
    const int code = ch.unicode();
    if (set == Set::a && code < 32)
        return code + 64;
    return code - 32;
}

// The symbol values of `text` after the start code, switching sets where it shortens the symbol.
QList<int> symbol_values(const QString& text) {
    QList<int> values;
    Set set;
    qsizetype i = 0;
    // Set C packs two digits into one value, so it starts the symbol for four leading digits or
    // for a text of exactly two. "12" gives 105, 12, while "123" starts in set B.
    if (digit_run(text, 0) >= 4 || (text.size() == 2 && digit_run(text, 0) == 2)) {
        set = Set::c;
        values << start_c;
    } else {
        set = text.isEmpty() ? Set::b : letter_set(text[0]);
        values << (set == Set::a ? start_a : start_b);
    }
    while (i < text.size()) {
        const int run = digit_run(text, i);
        // "A12345" gives 104, 33, 17, 99, 23, 45: the odd "1" is written in set B before the
        // switch, and "23" and "45" go as pairs.
        if (set != Set::c && run >= 4) {
            // An odd run gives its first digit to the current set, the rest go in pairs.
            if (run % 2 == 1)
                values << letter_value(text[i++], set);
            values << code_c;
            set = Set::c;
        }
        if (set == Set::c && digit_run(text, i) >= 2) {
            values << (text[i].unicode() - u'0') * 10 + (text[i + 1].unicode() - u'0');
            i += 2;
            continue;
        }
        const QChar ch = text[i];
        // Set C never fits here, since only a lone digit or a non-digit gets this far. "12345"
        // therefore ends with 100, 21: a switch to set B and then the "5".
        const bool fits = set == Set::b ? ch.unicode() >= 32 : set == Set::a && ch.unicode() < 96;
        if (!fits) {
            set = letter_set(ch);
            values << (set == Set::a ? code_a : code_b);
        }
        values << letter_value(ch, set);
        ++i;
    }
    return values;
}

void append_pattern(QList<int>& widths, const char* pattern) {
    for (const char* p = pattern; *p; ++p)
        widths << (*p - '0');
}

} // namespace

std::optional<QList<int>> widths(const QString& text) {
    for (const QChar ch : text)
        if (ch.unicode() > 127)
            return std::nullopt;
    const QList<int> values = symbol_values(text);
    // The start value counts once and each later value is multiplied by its position, the first
    // data value by 1. For "12" the sum is 105 + 1 * 12 = 117, and 117 % 103 = 14 selects the
    // check pattern.
    int check = values.first();
    for (qsizetype position = 1; position < values.size(); ++position)
        check += int(position) * values[position];
    QList<int> result;
    for (const int value : values)
        append_pattern(result, patterns[std::size_t(value)]);
    append_pattern(result, patterns[std::size_t(check % 103)]);
    append_pattern(result, stop_pattern);
    return result;
}

} // namespace code128
