/*
 * Turns mpv's "track-list" node into the audio and subtitle lists the engine offers, each headed
 * by the "auto" and "no" pseudo-tracks; two small helpers look up a key in an mpv map node and
 * read it as non-empty text.
 */
#include "playback/mpv_track_list.h"

#include <cstring>

namespace stellacast {
namespace {

const mpv_node* mapValue(const mpv_node& map, const char* key) {
    if (map.format != MPV_FORMAT_NODE_MAP) return nullptr;
    // Linear scan of the map's keys; the first matching key wins, and a node that is not a map
    // yields null.
    for (int i = 0; i < map.u.list->num; ++i)
        if (std::strcmp(map.u.list->keys[i], key) == 0) return &map.u.list->values[i];
    return nullptr;
}

std::optional<QString> textValue(const mpv_node& map, const char* key) {
    const mpv_node* value = mapValue(map, key);
    if (!value || value->format != MPV_FORMAT_STRING) return std::nullopt;
    const QString text = QString::fromUtf8(value->u.string);
    // An empty string counts as absent, so a track whose title is empty gets no title.
    if (text.isEmpty()) return std::nullopt;
    return text;
}

}  // namespace

QList<MediaTrack> pseudoTracks() {
    return {MediaTrack{QStringLiteral("auto"), std::nullopt, std::nullopt},
            MediaTrack{QStringLiteral("no"), std::nullopt, std::nullopt}};
}

MediaTrackLists readTrackLists(const mpv_node& trackList) {
    MediaTrackLists lists{pseudoTracks(), pseudoTracks()};
    if (trackList.format != MPV_FORMAT_NODE_ARRAY) return lists;
    for (int i = 0; i < trackList.u.list->num; ++i) {
        const mpv_node& entry = trackList.u.list->values[i];
        const mpv_node* id = mapValue(entry, "id");
        const std::optional<QString> type = textValue(entry, "type");
        // Entries without an integer id or a string type are skipped; types other than "audio" and
        // "sub", such as video, are read but dropped.
        if (!id || id->format != MPV_FORMAT_INT64 || !type) continue;
        MediaTrack track{QString::number(id->u.int64), textValue(entry, "title"),
                         textValue(entry, "lang")};
        if (*type == QLatin1String("audio"))
            lists.audio.append(std::move(track));
        else if (*type == QLatin1String("sub"))
            lists.subtitles.append(std::move(track));
    }
    return lists;
}

}  // namespace stellacast
