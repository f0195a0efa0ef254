#pragma once

#include <QVariant>
#include <optional>

// Conversions between optional record fields and the nullable values of a map form.
namespace stellacast::fields {

template <typename T>
QVariant toVariant(const std::optional<T>& value) {
    return value ? QVariant::fromValue(*value) : QVariant();
}

inline std::optional<QString> optText(const QVariantMap& map, const QString& key) {
    const QVariant v = map.value(key);
    if (v.isNull() || !v.isValid()) return std::nullopt;
    return v.toString();
}

inline std::optional<int> optInt(const QVariantMap& map, const QString& key) {
    const QVariant v = map.value(key);
    if (v.isNull() || !v.isValid()) return std::nullopt;
    bool ok = false;
    const int n = v.toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

// True exactly when the value is the integer 1.
inline bool flag(const QVariantMap& map, const QString& key) {
    const QVariant v = map.value(key);
    const auto type = v.typeId();
    const bool integral = type == QMetaType::Int || type == QMetaType::LongLong ||
                          type == QMetaType::UInt || type == QMetaType::ULongLong;
    return integral && v.toLongLong() == 1;
}

}  // namespace stellacast::fields
