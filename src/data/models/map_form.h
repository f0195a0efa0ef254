#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <utility>

namespace stellacast {

// A record's map form with its keys in their defined order (QVariantMap would sort them).
// A null QVariant stands for an absent value.
using MapForm = QList<std::pair<QString, QVariant>>;

QVariantMap toVariantMap(const MapForm& form);
// One JSON object on one line, keys in the form's order, absent values as null.
QByteArray toJsonLine(const MapForm& form);

}  // namespace stellacast
