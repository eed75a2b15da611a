/*
 * Builds regular expressions that treat the four Turkish i-letters as one. The caseless form
 * rewrites the pattern text first and then compiles it with the engine's own caseless option;
 * otherwise the pattern is compiled as given.
 */
#include "roster/turkish_pattern.h"

namespace roster {

namespace {

bool is_i_letter(QChar c) {
    return c == u'i' || c == u'I' || c == u'\u0131' || c == u'\u0130';
}

// Replaces each i-letter written outside a character class by a class of all four; escapes and
// group names are copied as they stand.
QString widen_i_letters(const QString& pattern) {
    QString out;
    bool in_class = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        // Copying the pair together keeps an escaped bracket from opening or closing a class.
        if (c == u'\\' && i + 1 < pattern.size()) {
            out += c;
            out += pattern.at(++i);
        } else if (pattern.mid(i, 4) == u"(?P<") {
            // A widened letter inside a group name would make the name invalid, so the text up to
            // ">" is copied whole.
            const qsizetype end = pattern.indexOf(u'>', i);
            out += pattern.mid(i, end - i + 1);
            i = end;
        } else if (c == u'[' && !in_class) {
            in_class = true;
            out += c;
        } else if (c == u']' && in_class) {
            in_class = false;
            out += c;
        } else if (!in_class && is_i_letter(c)) {
            out += QStringLiteral("[iI\u0131\u0130]");
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

QRegularExpression turkish_pattern(const QString& pattern, bool caseless) {
    auto options = QRegularExpression::UseUnicodePropertiesOption;
    if (!caseless)
        return QRegularExpression(pattern, options);
    return QRegularExpression(widen_i_letters(pattern), options | QRegularExpression::CaseInsensitiveOption);
}

} // namespace roster
