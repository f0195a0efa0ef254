#pragma once

#include <QList>
#include <QString>
#include <QTest>
#include <optional>

#include "await_task.h"
#include "data/models/playlist.h"
#include "data/services/playlist_parser_service.h"

// Failed comparisons of optional values print the value.
namespace QTest {
template <typename T>
char* toString(const std::optional<T>& value) {
    if (!value) return qstrdup("<none>");
    using QTest::toString;
    return toString(*value);
}
}  // namespace QTest

namespace stellacast::test {

// JSON written with single quotes, which keeps test data readable (and out of moc's way).
inline QByteArray j(const char* text) {
    return QByteArray(text).replace('\'', '"');
}

// A stored Xtream Codes account. The password holds characters that need encoding in a query.
inline Playlist xtreamPlaylist(const QString& host, const QString& id = QStringLiteral("xt"),
                               const QString& password = QStringLiteral("p4ss w/rd&=x")) {
    Playlist playlist;
    playlist.id = id;
    playlist.name = QStringLiteral("Account");
    playlist.type = PlaylistType::xtream;
    playlist.xtreamHost = host;
    playlist.xtreamUsername = QStringLiteral("demo");
    playlist.xtreamPassword = password;
    playlist.createdAt = Timestamp::now();
    return playlist;
}

struct XtreamLoad {
    QList<ChannelItem> result;
    QList<QList<ChannelItem>> batches;
    std::optional<QString> error;
};

inline QCoro::Task<void> keepBatch(XtreamLoad* load, QList<ChannelItem> batch) {
    load->batches.append(std::move(batch));
    co_return;
}

inline XtreamLoad loadAccount(PlaylistParserService& service, const Playlist& playlist) {
    XtreamLoad load;
    PlaylistParserService::BatchCallback callback = [&load](QList<ChannelItem> batch) {
        return keepBatch(&load, std::move(batch));
    };
    try {
        load.result = awaitTask(service.fetchAndParse(playlist, callback));
    } catch (const Error& error) {
        load.error = error.message();
    }
    return load;
}

}  // namespace stellacast::test
