/*
 * Builds the ordered JSON bodies of the playlist actions and posts them through DioClient to
 * /api.php, with the action as the query. Every body starts with device_id and the optional
 * device_key, then playlist_id where the action names a server playlist, then the action's own
 * members. Failures take three routes: add, update and delete swallow them, with add then
 * answering nothing; the PIN actions turn them into PlaylistPinException through pinAction; and
 * getPlaylists lets the client's failures through and adds an Error for an unreadable list.
 */
#include "data/services/cloud/playlist_api_service.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

#include "data/models/enums.h"
#include "data/services/cloud/dio_client.h"
#include "data/services/cloud/ordered_json.h"

namespace stellacast {

namespace {

// device_key is left out entirely when absent, not sent as null or as an empty text.
OrderedJson deviceBody(const QString& deviceId, const std::optional<QString>& deviceKey) {
    OrderedJson body;
    body.add(QStringLiteral("device_id"), deviceId);
    if (deviceKey) body.add(QStringLiteral("device_key"), *deviceKey);
    return body;
}

// "name", "type" and the fields of the playlist's type; a missing one is sent as "".
void addPlaylistFields(OrderedJson& body, const Playlist& playlist) {
    body.add(QStringLiteral("name"), playlist.name);
    body.add(QStringLiteral("type"), enumName(playlist.type));
    // Only the members of the playlist's own type follow, so an xtream body carries host, user and
    // pass but no url.
    switch (playlist.type) {
        case PlaylistType::m3u:
            body.add(QStringLiteral("url"), playlist.m3uUrl.value_or(QString()));
            break;
        case PlaylistType::xtream:
            body.add(QStringLiteral("host"), playlist.xtreamHost.value_or(QString()));
            body.add(QStringLiteral("user"), playlist.xtreamUsername.value_or(QString()));
            body.add(QStringLiteral("pass"), playlist.xtreamPassword.value_or(QString()));
            break;
        case PlaylistType::portal:
            body.add(QStringLiteral("portal_url"), playlist.portalUrl.value_or(QString()));
            break;
    }
}

// A failure of a PIN action as the user sees it.
PlaylistPinException toPinException(const DioException& error) {
    // A missing status means no answer came, and it is shown like a network failure; a failure of
    // kind other without a status, such as an SSL error, lands here too.
    if (error.isNetworkFailure() || !error.status())
        return PlaylistPinException(
            QStringLiteral("No internet connection. Connect and try again."));
    // The service's own message is shown when the body is an object with a text error, so
    // {"error":"Wrong PIN"} gives Wrong PIN; any other body gives the generic text.
    const QJsonDocument answer = QJsonDocument::fromJson(error.body());
    const QJsonValue message = answer.object().value(QStringLiteral("error"));
    if (answer.isObject() && message.isString()) return PlaylistPinException(message.toString());
    return PlaylistPinException(QStringLiteral("Something went wrong."));
}

}  // namespace

// action is appended as it stands, without encoding. The client's defaults apply: network re-sends
// and the standard connect limit.
QCoro::Task<QByteArray> PlaylistApiService::post(const char* action, QByteArray body) {
    const QString path = QStringLiteral("/api.php?action=") + QLatin1String(action);
    co_return co_await m_client.post(path, body);
}

QCoro::Task<QByteArray> PlaylistApiService::pinAction(const char* action, QByteArray body) {
    QByteArray answer;
    // Only DioException is converted; any other exception from post passes through unchanged.
    std::optional<PlaylistPinException> failure;
    try {
        answer = co_await post(action, body);
    } catch (const DioException& error) {
        failure = toPinException(error);
    }
    if (failure) throw *failure;
    co_return answer;
}

QCoro::Task<std::optional<QString>> PlaylistApiService::addPlaylist(
    QString deviceId, std::optional<QString> deviceKey, Playlist playlist) {
    OrderedJson body = deviceBody(deviceId, deviceKey);
    addPlaylistFields(body, playlist);
    const QByteArray bytes = body.toJson();
    try {
        // Any exception is caught here, including a DioException after all re-sends, so callers
        // only ever see nullopt on failure.
        const QByteArray answer = co_await post("add_playlist", bytes);
        const QJsonValue id =
            QJsonDocument::fromJson(answer).object().value(QStringLiteral("playlist_id"));
        // The id must be a JSON number with no fraction: 42 gives "42", while 42.5, or "42" sent
        // as text, gives nothing.
        const double number = id.toDouble();
        if (id.isDouble() && number == double(qint64(number)))
            co_return QString::number(qint64(number));
        // Reached when the call succeeded but the id was missing or not whole; the function still
        // answers nullopt.
        std::fprintf(stderr, "The cloud service answered add_playlist without a playlist id.\n");
    } catch (const std::exception& error) {
        // Unsynced until a later edit pushes it. The messages name no body, key or password.
        std::fprintf(stderr, "The cloud service did not take the new playlist: %s\n", error.what());
    }
    co_return std::nullopt;
}

QCoro::Task<void> PlaylistApiService::updatePlaylist(QString deviceId,
                                                     std::optional<QString> deviceKey,
                                                     Playlist playlist, QString serverId) {
    OrderedJson body = deviceBody(deviceId, deviceKey);
    // playlist_id follows the device members and precedes name and type.
    body.add(QStringLiteral("playlist_id"), serverId);
    addPlaylistFields(body, playlist);
    const QByteArray bytes = body.toJson();
    try {
        // The answer body is not read: a 2xx answer of any content counts as done, and every
        // failure ends silently.
        co_await post("update_playlist", bytes);
    } catch (const std::exception&) {
    }
}

QCoro::Task<void> PlaylistApiService::deletePlaylist(QString deviceId,
                                                     std::optional<QString> deviceKey,
                                                     QString serverId) {
    OrderedJson body = deviceBody(deviceId, deviceKey);
    body.add(QStringLiteral("playlist_id"), serverId);
    const QByteArray bytes = body.toJson();
    try {
        // As with update, the answer is not read and failures end silently.
        co_await post("delete_playlist", bytes);
    } catch (const std::exception&) {
    }
}

QCoro::Task<void> PlaylistApiService::setPlaylistPin(std::optional<QString> currentPin,
                                                     QString deviceId,
                                                     std::optional<QString> deviceKey, QString pin,
                                                     QString serverId) {
    OrderedJson body = deviceBody(deviceId, deviceKey);
    body.add(QStringLiteral("playlist_id"), serverId);
    body.add(QStringLiteral("pin"), pin);
    // current_pin goes last, and only when given.
    if (currentPin) body.add(QStringLiteral("current_pin"), *currentPin);
    const QByteArray bytes = body.toJson();
    co_await pinAction("set_playlist_pin", bytes);
}

QCoro::Task<bool> PlaylistApiService::verifyPlaylistPin(QString deviceId,
                                                        std::optional<QString> deviceKey,
                                                        QString pin, QString serverId) {
    OrderedJson body = deviceBody(deviceId, deviceKey);
    body.add(QStringLiteral("playlist_id"), serverId);
    body.add(QStringLiteral("pin"), pin);
    const QByteArray bytes = body.toJson();
    // pinAction has already turned failures into PlaylistPinException, so an answer here means a
    // 2xx status.
    const QByteArray answer = co_await pinAction("verify_playlist_pin", bytes);
    // Only the JSON value true unlocks; the text "true" does not.
    const QJsonValue unlocked =
        QJsonDocument::fromJson(answer).object().value(QStringLiteral("unlocked"));
    // A missing or unparsable answer gives false rather than an error.
    co_return unlocked.isBool() && unlocked.toBool();
}

QCoro::Task<void> PlaylistApiService::removePlaylistPin(QString deviceId,
                                                        std::optional<QString> deviceKey,
                                                        QString pin, QString serverId) {
    OrderedJson body = deviceBody(deviceId, deviceKey);
    body.add(QStringLiteral("playlist_id"), serverId);
    body.add(QStringLiteral("pin"), pin);
    const QByteArray bytes = body.toJson();
    co_await pinAction("remove_playlist_pin", bytes);
}

QCoro::Task<QJsonArray> PlaylistApiService::getPlaylists(QString deviceId,
                                                         std::optional<QString> deviceKey) {
    const QByteArray body = deviceBody(deviceId, deviceKey).toJson();
    const QString path = QStringLiteral("/api.php?action=get_playlists");
    DioRequestOptions options;
    // Network re-sends are off, but a 401 still goes through one token refresh and re-send inside
    // DioClient.
    options.retryNetworkFailures = false;
    options.connectTimeout = std::chrono::seconds(5);
    // A DioException from the client reaches the caller unchanged.
    const QByteArray answer = co_await m_client.post(path, body, options);
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(answer, &parseError);
    const QJsonValue list = document.object().value(QStringLiteral("playlists"));
    // Each check can fail on its own: a parse error, a top-level array, or a missing or non-array
    // playlists member. An empty array is a valid empty list.
    if (parseError.error != QJsonParseError::NoError || !document.isObject() || !list.isArray())
        throw Error(QStringLiteral("The cloud service's playlist list could not be read."));
    co_return list.toArray();
}

}  // namespace stellacast
