#pragma once

#include "core/app_error.h"

namespace services {

// A value that a rule cannot read: an unreadable date, a text that is not a number, badge
// thresholds out of order. Its own class so that callers can catch it apart from database and
// other failures.
class InvalidValue : public core::AppError {
public:
    using core::AppError::AppError;
};

} // namespace services
