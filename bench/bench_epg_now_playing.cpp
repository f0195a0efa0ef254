// The now-playing lines of one screen of live channels: 60 channels ask the programme guide at
// once, then again (as the list redraws) and once more after 2 s. Prints the guide requests the
// server saw (from its /stats) and how long the first screen took.
//
// Usage: bench_epg_now_playing <host>   (a server started by gen_xtream_account.py --serve)
#include <QCoreApplication>
#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <cstdio>
#include <vector>

#include "core/utils/app_identity.h"
#include "data/models/channel.h"
#include "data/models/playlist.h"
#include "data/services/epg_service.h"

using namespace stellacast;

namespace {

// One screen of live channels, and also the most guide requests the bench accepts across all three
// screens.
constexpr int kChannels = 60;

// Reads the server's running count of short-guide requests; a missing field or a body that is not
// JSON gives 0. The differences between two calls give the requests made in between.
QCoro::Task<int> guideRequests(QString host) {
    QNetworkAccessManager manager;
    QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(host + QStringLiteral("/stats"))));
    co_await reply;
    const QJsonObject stats = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    co_return stats.value(QStringLiteral("get_short_epg")).toInt();
}

// All 60 requests are created in the first loop before any is awaited, so they are in flight
// together. Channel ids run 0 to 59 and stream ids 100000 to 100059. The result is how many
// channels have a programme on air.
QCoro::Task<int> screen(EpgService& guide, Playlist playlist) {
    std::vector<QCoro::Task<std::optional<EpgProgram>>> lines;
    for (int i = 0; i < kChannels; ++i) {
        ChannelItem channel;
        channel.id = QString::number(i);
        channel.streamId = QString::number(100000 + i);
        lines.push_back(guide.fetchNowPlaying(playlist, channel));
    }
    int onAir = 0;
    for (auto& line : lines) {
        const auto programme = co_await line;
        if (programme) ++onAir;
    }
    co_return onAir;
}

QCoro::Task<int> run(QString host) {
    Playlist playlist;
    playlist.id = QStringLiteral("bench");
    playlist.type = PlaylistType::xtream;
    playlist.xtreamHost = host;
    playlist.xtreamUsername = QStringLiteral("bench");
    playlist.xtreamPassword = QStringLiteral("bench");
    EpgService guide;
    // Baseline taken first, so requests made before this run do not count.
    auto before = guideRequests(host);
    const int start = co_await before;
    QElapsedTimer clock;
    clock.start();
    auto first = screen(guide, playlist);
    const int onAir = co_await first;
    const double firstMs = double(clock.nsecsElapsed()) / 1e6;
    auto afterFirst = guideRequests(host);
    // co_await binds tighter than the minus, so this is the awaited count minus the baseline.
    const int firstRequests = co_await afterFirst - start;
    auto redraw = screen(guide, playlist);
    co_await redraw;
    // The third screen comes 2 s after the redraw.
    co_await QCoro::sleepFor(std::chrono::seconds(2));
    auto later = screen(guide, playlist);
    co_await later;
    auto afterAll = guideRequests(host);
    const int allRequests = co_await afterAll - start;
    std::printf(
        "guide: %d channels, %d on air, first screen %.0f ms with %d requests; "
        "%d requests after two more screens within 180 s\n",
        kChannels, onAir, firstMs, firstRequests, allRequests);
    // Passes only if the three screens together needed at most one request per channel: for
    // example, 60 on the first screen and none after gives 60 and exit 0, while 61 gives exit 1.
    co_return allRequests <= kChannels ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    applyAppIdentity();
    // Any argument count other than one host prints the usage and exits with 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_epg_now_playing <host>\n");
        return 2;
    }
    // waitFor drives the event loop until run finishes and hands back its exit status.
    return QCoro::waitFor(run(QString::fromLocal8Bit(argv[1])));
}
