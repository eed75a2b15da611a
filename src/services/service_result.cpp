/*
 * Logs the cause of a database failure and answers with DB_ERROR and the message.
 */
#include "services/service_result.h"

#include "core/app_log_channel.h"

ServiceResult database_failure(const QString& message, const std::exception& cause) {
    core::app_log_error(message, cause);
    return ServiceResult(false, message, result_code::DB_ERROR);
}
