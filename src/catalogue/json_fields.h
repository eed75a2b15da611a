#pragma once

#include "core/app_error.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

// Reading the fields of the services' JSON answers. A field of another kind than the mapping
// expects throws ShapeError, which the caller turns into "nothing found".
namespace catalogue::json_fields {

class ShapeError : public core::AppError {
public:
    using core::AppError::AppError;
};

// The decimal text of a JSON number: 240 gives "240", 2.5 gives "2.5".
QString number_text(double number);
// A text field; missing or null gives the empty text, a number its decimal text.
QString text(const QJsonObject& object, const QString& key);
// A list field; missing or null gives the empty list.
QJsonArray list(const QJsonObject& object, const QString& key);
// An object field; missing gives the empty object.
QJsonObject object(const QJsonObject& object, const QString& key);
// The entries of a list of texts, each as text.
QStringList texts(const QJsonArray& entries);
QJsonObject as_object(const QJsonValue& value);

} // namespace catalogue::json_fields
