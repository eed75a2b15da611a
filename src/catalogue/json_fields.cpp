/*
 * Turns loosely typed JSON members into texts, lists and objects. `text` and `texts` share
 * value_text, which accepts strings and numbers, and `object` leans on as_object; a value of the
 * wrong kind leaves through ShapeError.
 */
#include "catalogue/json_fields.h"

#include <cmath>

namespace catalogue::json_fields {

namespace {

QString value_text(const QJsonValue& value) {
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return number_text(value.toDouble());
    // Booleans, lists, objects and null end here. `text` filters null out beforehand, `texts` does
    // not, so a null entry in a list throws.
    throw ShapeError(QStringLiteral("Beklenmeyen alan türü."));
}

} // namespace

QString number_text(double number) {
    // Finiteness and size are tested before the cast, which is undefined for values qint64 cannot
    // hold.
    if (std::isfinite(number) && number == std::floor(number) && std::fabs(number) < 1e15)
        return QString::number(qint64(number));
    return QString::number(number, 'g', 17);
}

QString text(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    return value.isUndefined() || value.isNull() ? QString() : value_text(value);
}

QJsonArray list(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isArray())
        throw ShapeError(QStringLiteral("Liste beklenirdi."));
    return value.toArray();
}

QJsonObject object(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    // Unlike in `text` and `list`, a null member is not taken as missing: as_object throws for it.
    return value.isUndefined() ? QJsonObject() : as_object(value);
}

QStringList texts(const QJsonArray& entries) {
    QStringList result;
    for (const QJsonValue& entry : entries)
        result << value_text(entry);
    return result;
}

QJsonObject as_object(const QJsonValue& value) {
    if (!value.isObject())
        throw ShapeError(QStringLiteral("Nesne beklenirdi."));
    return value.toObject();
}

} // namespace catalogue::json_fields
