/*
 * Converts Playlist records to and from their stored map form and makes changed copies. toJson
 * writes the fields in a fixed key order, with absent optionals as null, timestamps through
 * formatTimestamp and booleans as 1 or 0. fromJson reads them back and throws Error for missing
 * required keys or unparsable timestamps. copyWith starts from a copy and overwrites only the
 * fields that a Changes carries.
 */
#include "data/models/playlist.h"

#include <QRandomGenerator>

#include "core/utils/error.h"
#include "data/models/optional_fields.h"

namespace stellacast {

using namespace fields;

// Booleans are stored as the integers 1 and 0 because fromJson reads them with flag, which is true
// only for an integral 1. A stored bool true would read back as false.
MapForm Playlist::toJson() const {
    return {
        {"id", id},
        {"name", name},
        {"type", enumName(type)},
        {"m3u_url", toVariant(m3uUrl)},
        {"xtream_host", toVariant(xtreamHost)},
        {"xtream_username", toVariant(xtreamUsername)},
        {"xtream_password", toVariant(xtreamPassword)},
        {"portal_url", toVariant(portalUrl)},
        {"portal_mac", toVariant(portalMac)},
        {"created_at", formatTimestamp(createdAt)},
        {"last_refreshed_at", lastRefreshedAt ? QVariant(formatTimestamp(*lastRefreshedAt)) : QVariant()},
        {"cloud_synced", cloudSynced ? 1 : 0},
        {"server_id", toVariant(serverId)},
        {"has_pin", hasPin ? 1 : 0},
    };
}

namespace {

QString requiredText(const QVariantMap& map, const char* key) {
    const QVariant v = map.value(QLatin1String(key));
    // An absent key gives an invalid QVariant, and both that and null count as missing. An empty
    // string passes.
    if (!v.isValid() || v.isNull())
        throw Error(QStringLiteral("Playlist row has no \"%1\"").arg(QLatin1String(key)));
    return v.toString();
}

Timestamp requiredTimestamp(const QString& text, const char* key) {
    const Timestamp ts = parseTimestamp(text);
    if (!ts.isValid())
        throw Error(QStringLiteral("Playlist row has an invalid \"%1\": %2")
                        .arg(QLatin1String(key), text));
    return ts;
}

}  // namespace

Playlist Playlist::fromJson(const QVariantMap& map) {
    Playlist p;
    p.id = requiredText(map, "id");
    p.name = requiredText(map, "name");
    // Anything but the exact names "xtream" and "portal" reads as m3u.
    p.type = enumFromName(requiredText(map, "type"), PlaylistType::m3u);
    // created_at is required and must parse. last_refreshed_at may be absent or null, but when it
    // is present it must parse as well.
    p.createdAt = requiredTimestamp(requiredText(map, "created_at"), "created_at");
    p.m3uUrl = optText(map, "m3u_url");
    p.xtreamHost = optText(map, "xtream_host");
    p.xtreamUsername = optText(map, "xtream_username");
    p.xtreamPassword = optText(map, "xtream_password");
    p.portalUrl = optText(map, "portal_url");
    p.portalMac = optText(map, "portal_mac");
    if (const auto refreshed = optText(map, "last_refreshed_at"))
        p.lastRefreshedAt = requiredTimestamp(*refreshed, "last_refreshed_at");
    p.cloudSynced = flag(map, "cloud_synced");
    p.serverId = optText(map, "server_id");
    p.hasPin = flag(map, "has_pin");
    return p;
}

// An unset optional in Changes leaves its field as it was, so m3uUrl or serverId cannot be cleared
// here. lastRefreshedAt has a clear flag, and it is applied last, so it wins over a new
// lastRefreshedAt given in the same Changes.
Playlist Playlist::copyWith(const Changes& c) const {
    Playlist p = *this;
    if (c.name) p.name = *c.name;
    if (c.m3uUrl) p.m3uUrl = c.m3uUrl;
    if (c.xtreamHost) p.xtreamHost = c.xtreamHost;
    if (c.xtreamUsername) p.xtreamUsername = c.xtreamUsername;
    if (c.xtreamPassword) p.xtreamPassword = c.xtreamPassword;
    if (c.lastRefreshedAt) p.lastRefreshedAt = c.lastRefreshedAt;
    if (c.cloudSynced) p.cloudSynced = *c.cloudSynced;
    if (c.serverId) p.serverId = c.serverId;
    if (c.clearLastRefreshedAt) p.lastRefreshedAt.reset();
    return p;
}

QString randomPlaylistName() {
    return QStringLiteral("Playlist %1").arg(QRandomGenerator::global()->bounded(1000, 10000));
}

}  // namespace stellacast
