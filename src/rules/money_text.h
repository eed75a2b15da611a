#pragma once

#include <QString>

#include <optional>

namespace services {

// An amount of money in TL as the user sees it: rounded to cents, then the shortest text with at
// least one decimal ("5.0", "12.5", "0.3"). Sums of stored amounts carry binary artefacts
// (0.1 + 0.2 is 0.30000000000000004); the stored value stays exact, only its text is rounded.
QString money_text(double tl);

// An amount in TL typed at the desk, a comma standing for the decimal point ("12,5", " 7 ",
// "-3"); surrounding blanks are ignored. Nothing for a text that is no finite number: "abc",
// "1.234,5" (read as 1.234.5), "inf", "nan".
std::optional<double> read_typed_amount(const QString& text);

} // namespace services
