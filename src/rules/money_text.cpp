#include "rules/money_text.h"

#include "core/py_text.h"

#include <cmath>

namespace services {

QString money_text(double tl) {
    return core::py_float_repr(std::round(tl * 100.0) / 100.0);
}

} // namespace services
