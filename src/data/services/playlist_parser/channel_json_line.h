#pragma once

#include <QByteArray>
#include <QStringView>

#include "data/models/channel.h"

namespace stellacast {

// Appends the record's map form as one JSON object and a newline, byte for byte what
// toJsonLine(item.toJson()) writes, without building the map: printing hundreds of thousands of
// records must not cost more than parsing them.
void appendChannelJsonLine(QByteArray& out, const ChannelItem& item);

// Appends text as a JSON string (quotes included), escaped the way QJsonDocument does.
void appendJsonString(QByteArray& out, QStringView text);

}  // namespace stellacast
