#include "rules/isbn_text.h"

#include "core/py_text.h"
#include "core/text_rules.h"

namespace services {

QString normalize_isbn(const QVariant& value) {
    if (core::is_none(value))
        return QString();
    // Only "x" upper-cases to "X" and no character becomes a digit by upper-casing, so testing
    // each character equals upper-casing the whole text first.
    QString normal;
    for (char32_t cp : core::py_str(value).toUcs4()) {
        if (cp == U'x' || cp == U'X')
            normal += u'X';
        else if (core::is_py_digit(cp))
            normal += QString::fromUcs4(&cp, 1);
    }
    return normal;
}

} // namespace services
