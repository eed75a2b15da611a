#pragma once

#include "core/domain_words.h"

#include <QString>
#include <QVariantMap>

#include <exception>

// The answer of every desk operation of the services: whether the action was carried out, the
// complete Turkish text for the user, a machine-readable code and follow-up data for the caller.
// Plain, changeable fields: a caller may rewrite code and message before passing a result on.
struct ServiceResult {
    bool success = false;
    QString message;
    QString code = result_code::OK;
    QVariantMap extra; // never absent: empty when the creator gives none

    ServiceResult(bool success_, QString message_, QString code_ = result_code::OK, QVariantMap extra_ = {})
        : success(success_), message(std::move(message_)), code(std::move(code_)), extra(std::move(extra_)) {}
};

// The answer to a database failure that the user sees only as `message`, with code db_error: the
// cause is recorded on the program's log first (core::app_log_error) so that a maintainer can
// find it.
ServiceResult database_failure(const QString& message, const std::exception& cause);
