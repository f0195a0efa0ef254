#pragma once

#include <QString>
#include <QVariantMap>
#include <optional>

#include "data/models/enums.h"
#include "data/models/map_form.h"

namespace stellacast {

// One playable entry: a live channel, a movie, a series placeholder or a series episode.
struct ChannelItem {
    QString id;
    QString playlistId;
    QString name;
    std::optional<QString> logoUrl;
    QString streamUrl;  // empty for a series placeholder row
    ContentCategory category = ContentCategory::live;
    std::optional<QString> groupName;
    std::optional<QString> seriesId;
    std::optional<QString> seriesTitle;
    std::optional<int> season;
    std::optional<int> episode;
    std::optional<int> sortHint;  // written as sort_order only; not part of the map form
    std::optional<QString> streamId;
    std::optional<int> groupOrder;

    MapForm toJson() const;
    // Throws Error when a required text is missing.
    static ChannelItem fromJson(const QVariantMap& map);

    friend bool operator==(const ChannelItem&, const ChannelItem&) = default;
};

// One series as the series browser shows it, built from a grouped row.
struct SeriesItem {
    QString seriesId;
    QString title;
    std::optional<QString> poster;
    std::optional<QString> groupName;
    std::optional<QString> playlistId;

    static SeriesItem fromRow(const QVariantMap& row);
    // The row form fromRow reads back (how screens hand a series to each other).
    QVariantMap toRow() const;
    friend bool operator==(const SeriesItem&, const SeriesItem&) = default;
};

}  // namespace stellacast
