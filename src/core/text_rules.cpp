/*
 * Measures, classifies, trims and folds text by fixed Unicode and ASCII rules, keeping no state
 * between calls. The match keys are built in layers: name_match_key upper-cases, strips and merges
 * the dotted capital into I, and class_match_key then collapses separators in that result. Two
 * texts compare correctly only when both went through the same key function.
 */
#include "core/text_rules.h"

#include <QChar>
#include <QList>

namespace core {

qsizetype code_point_length(const QString& text) {
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A high and a low surrogate together count once; an unpaired surrogate still counts as
        // one.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        ++n;
    }
    return n;
}

bool is_py_decimal(char32_t cp) {
    return QChar::category(cp) == QChar::Number_DecimalDigit;
}

bool is_py_digit(char32_t cp) {
    return QChar::digitValue(cp) >= 0;
}

bool is_all_digits(const QString& text) {
    if (text.isEmpty())
        return false;
    for (char32_t cp : text.toUcs4())
        if (!is_py_digit(cp))
            return false;
    return true;
}

bool is_py_space(char32_t cp) {
    // QChar::isSpace answers false for these four control characters, so they are accepted here
    // first.
    if (cp >= 0x1C && cp <= 0x1F)
        return true;
    return QChar::isSpace(cp);
}

QString py_strip(const QString& text) {
    // Walked in UTF-16 units (a space is never a surrogate), so the kept middle is cut out of the
    // text as it is: rebuilding it from code points would drop a leading U+FEFF as a byte-order
    // mark.
    auto code_point_at = [&](qsizetype i) {
        return text.at(i).unicode();
    };
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Text of blanks only moves begin up to end, so the second loop does nothing and the result is
    // empty.
    while (begin < end && !text.at(begin).isSurrogate() && is_py_space(code_point_at(begin)))
        ++begin;
    while (end > begin && !text.at(end - 1).isSurrogate() && is_py_space(code_point_at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

QString ascii_upper(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        if (c.unicode() >= 'a' && c.unicode() <= 'z')
            c = QChar(c.unicode() - 32);
    return out;
}

QString ascii_lower(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            c = QChar(c.unicode() + 32);
    return out;
}

bool ascii_case_equal(QStringView a, QStringView b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x >= 'A' && x <= 'Z')
            x += 32;
        if (y >= 'A' && y <= 'Z')
            y += 32;
        if (x != y)
            return false;
    }
    return true;
}

QString turkish_upper(const QString& text) {
    QString out = text;
    // Both replacements come before toUpper, which follows no locale and would turn "i" into a
    // plain "I".
    out.replace(u'i', QChar(0x0130)).replace(QChar(0x0131), u'I');
    return out.toUpper();
}

QString name_match_key(const QString& text) {
    return py_strip(turkish_upper(text)).replace(QChar(0x0130), u'I');
}

QString class_match_key(const QString& text) {
    const QString name = name_match_key(text);
    QString out;
    out.reserve(name.size());
    bool in_separator = false;
    for (const QChar c : name) {
        // Ends are already trimmed of blanks, so "9 - a" becomes "9/A"; a leading "-" or "/" still
        // leaves one "/".
        const bool separator = c == u'/' || c == u'-' || is_py_space(c.unicode());
        if (separator && !in_separator)
            out += u'/';
        else if (!separator)
            out += c;
        in_separator = separator;
    }
    return out;
}

QString decimal_plus_one(QString digits) {
    qsizetype i = digits.size() - 1;
    // Trailing nines turn to zeros as the carry moves left: "0199" becomes "0100" here, then
    // "0200" below.
    while (i >= 0 && digits[i] == u'9') {
        digits[i] = u'0';
        --i;
    }
    // The carry ran off the front: "999" is now "000" and grows to "1000". Empty text gives "1".
    if (i < 0)
        return QChar(u'1') + digits;
    digits[i] = QChar(digits[i].unicode() + 1);
    return digits;
}

} // namespace core
