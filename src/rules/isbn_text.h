#pragma once

#include <QString>
#include <QVariant>

// ISBNs are stored as typed (hyphens, blanks, a prefix, a small x) and compared in their normal
// form, so that two copies of one title are recognised however each was entered.
namespace services {

// The digits of the value and the capital X, in order; empty for none or an empty text.
QString normalize_isbn(const QVariant& value);

} // namespace services
