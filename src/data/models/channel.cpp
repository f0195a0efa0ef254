/*
 * Maps database rows to ChannelItem and SeriesItem and back. Required text columns throw Error
 * when missing or null; optional ones go through the optional_fields helpers. ChannelItem::toJson
 * writes every key, absent values included, while SeriesItem::toRow leaves absent optional columns
 * out.
 */
#include "data/models/channel.h"

#include "core/utils/error.h"
#include "data/models/optional_fields.h"

namespace stellacast {

using namespace fields;

MapForm ChannelItem::toJson() const {
    // Keys match those read by fromJson, so a channel round-trips; the category is stored by its
    // enum name.
    return {
        {"id", id},
        {"playlist_id", playlistId},
        {"name", name},
        {"logo_url", toVariant(logoUrl)},
        {"stream_url", streamUrl},
        {"category", enumName(category)},
        {"group_name", toVariant(groupName)},
        {"series_id", toVariant(seriesId)},
        {"series_title", toVariant(seriesTitle)},
        {"season", toVariant(season)},
        {"episode", toVariant(episode)},
        {"stream_id", toVariant(streamId)},
        {"group_order", toVariant(groupOrder)},
    };
}

namespace {

QString requiredText(const QVariantMap& map, const char* key, const char* record = "Channel") {
    const QVariant v = map.value(QLatin1String(key));
    // A missing key (invalid variant) and an SQL NULL both count as absent; an empty text passes.
    if (!v.isValid() || v.isNull())
        throw Error(
            QStringLiteral("%1 row has no \"%2\"").arg(QLatin1String(record), QLatin1String(key)));
    return v.toString();
}

}  // namespace

ChannelItem ChannelItem::fromJson(const QVariantMap& map) {
    ChannelItem c;
    c.id = requiredText(map, "id");
    c.playlistId = requiredText(map, "playlist_id");
    c.name = requiredText(map, "name");
    c.streamUrl = requiredText(map, "stream_url");
    c.logoUrl = optText(map, "logo_url");
    // live is passed as the fallback category.
    c.category = enumFromName(map.value("category").toString(), ContentCategory::live);
    c.groupName = optText(map, "group_name");
    c.seriesId = optText(map, "series_id");
    c.seriesTitle = optText(map, "series_title");
    c.season = optInt(map, "season");
    c.episode = optInt(map, "episode");
    c.streamId = optText(map, "stream_id");
    c.groupOrder = optInt(map, "group_order");
    return c;
}

SeriesItem SeriesItem::fromRow(const QVariantMap& row) {
    SeriesItem s;
    s.seriesId = requiredText(row, "series_id", "Series");
    const auto title = optText(row, "title");
    // A blank title falls back to the id: title "  " with series_id "42" gives "42".
    s.title = (title && !title->trimmed().isEmpty()) ? *title : s.seriesId;
    s.poster = optText(row, "poster");
    s.groupName = optText(row, "group_name");
    s.playlistId = optText(row, "playlist_id");
    return s;
}

QVariantMap SeriesItem::toRow() const {
    // series_id and title are always written; the others only when set.
    QVariantMap row{{QStringLiteral("series_id"), seriesId}, {QStringLiteral("title"), title}};
    if (poster) row.insert(QStringLiteral("poster"), *poster);
    if (groupName) row.insert(QStringLiteral("group_name"), *groupName);
    if (playlistId) row.insert(QStringLiteral("playlist_id"), *playlistId);
    return row;
}

}  // namespace stellacast
