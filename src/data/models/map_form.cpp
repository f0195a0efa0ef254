/*
 * Turns an ordered MapForm into either a QVariantMap, where key order is lost and a repeated key
 * keeps its last value, or a single compact JSON object line that keeps the form's order.
 */
#include "data/models/map_form.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

namespace stellacast {

QVariantMap toVariantMap(const MapForm& form) {
    QVariantMap map;
    for (const auto& [key, value] : form) map.insert(key, value);
    return map;
}

QByteArray toJsonLine(const MapForm& form) {
    QByteArray out = "{";
    bool first = true;
    for (const auto& [key, value] : form) {
        if (!first) out += ',';
        first = false;
        // Each key and each value is serialized inside a one-element JSON array, and the brackets
        // are then stripped, so Qt's own escaping is reused.
        out += QJsonDocument(QJsonArray{key}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
        out += ':';
        const QJsonValue json = value.isNull() ? QJsonValue() : QJsonValue::fromVariant(value);
        out += QJsonDocument(QJsonArray{json}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    }
    out += '}';
    return out;
}

}  // namespace stellacast
