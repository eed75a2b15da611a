#pragma once

#include <QString>

namespace services {

// An amount of money in TL as the user sees it: rounded to cents, then the shortest text with at
// least one decimal ("5.0", "12.5", "0.3"). Sums of stored amounts carry binary artefacts
// (0.1 + 0.2 is 0.30000000000000004); the stored value stays exact, only its text is rounded.
QString money_text(double tl);

} // namespace services
