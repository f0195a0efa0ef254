/*
 * Runs a full Xtream Codes player API load and the account expiry lookup. load checks the login,
 * then starts the three category fetches and afterwards the three list fetches, so that siblings
 * run together. Each body is handed to a QtConcurrent worker for parsing. The helpers below turn
 * category and list failures into empty results, while a failed connection or a rejected login
 * fails the whole load with Error. The finished lists go to the caller's batch handler one at a
 * time and are then freed on the thread pool.
 */
#include "data/services/xtream/xtream_client.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <cstdio>

#include "core/utils/error.h"
#include "data/models/playlist.h"
#include "data/services/xtream/xtream_account.h"
#include "data/services/xtream/xtream_records.h"
#include "data/services/xtream/xtream_request.h"

namespace stellacast {

using namespace std::chrono_literals;
using xtream::CategoryMap;
using xtream::ItemListParams;

namespace {

// These are time limits for each fetch: the login answer is small, but a full stream list can be
// very large.
constexpr auto kLoginLimit = 12s;
constexpr auto kCategoryLimit = 15s;
constexpr auto kListLimit = 60s;

// (Tasks and futures are built in named variables before co_await: GCC 12 destroys temporaries
// made inside a co_await expression twice.)
QCoro::Task<CategoryMap> categories(SourceHttpClient* client, XtreamAccount account,
                                    QString action) {
    try {
        auto fetch = fetchXtreamBody(client, account.apiUrl(action), kCategoryLimit);
        XtreamBody body = co_await fetch;
        auto parse = QtConcurrent::run(xtream::categoriesFrom, std::move(body));
        co_return co_await parse;
    } catch (const std::exception&) {
        co_return CategoryMap();  // a list without its category names still loads
    }
}

QCoro::Task<QList<ChannelItem>> items(SourceHttpClient* client, QString action,
                                      ItemListParams params) {
    // Any failure of a list, in fetching or in parsing, gives an empty list, so one broken kind
    // does not stop the others.
    try {
        auto fetch = fetchXtreamBody(client, params.account.apiUrl(action), kListLimit);
        XtreamBody body = co_await fetch;
        auto build = QtConcurrent::run(
            [params](XtreamBody bytes) { return xtream::itemsFrom(std::move(bytes), params); },
            std::move(body));
        co_return co_await build;
    } catch (const std::exception&) {
        co_return QList<ChannelItem>();
    }
}

}  // namespace

void releaseOffLoop(QList<ChannelItem> records) {
    // Lists under 1000 records are freed here, on the caller's thread, when the parameter goes out
    // of scope. Only larger lists go to the global pool.
    if (records.size() < 1000) return;
    QThreadPool::globalInstance()->start([held = std::move(records)]() mutable { held = {}; });
}

QCoro::Task<QList<ChannelItem>> XtreamClient::load(Playlist playlist, BatchCallback onBatch,
                                                   bool collect) {
    const XtreamAccount account = XtreamAccount::fromPlaylist(playlist);
    if (account.base.isEmpty() || account.username.isEmpty())
        throw Error(QStringLiteral("Host and username required"));

    XtreamBody login;
    try {
        auto fetch = fetchXtreamBody(m_client, account.apiUrl(), kLoginLimit);
        login = co_await fetch;
    } catch (const Error& error) {
        throw Error(QStringLiteral("Cannot connect: ") + error.message());
    }
    auto check = QtConcurrent::run(xtream::loginAccepted, std::move(login));
    const bool accepted = co_await check;
    if (!accepted) throw Error(QStringLiteral("Invalid credentials"));

    // Each task starts its fetch as soon as it is created, so all three requests are in flight
    // before the first co_await.
    auto liveCategories = categories(m_client, account, QStringLiteral("get_live_categories"));
    auto movieCategories = categories(m_client, account, QStringLiteral("get_vod_categories"));
    auto seriesCategories = categories(m_client, account, QStringLiteral("get_series_categories"));
    CategoryMap liveMap = co_await liveCategories;
    CategoryMap movieMap = co_await movieCategories;
    CategoryMap seriesMap = co_await seriesCategories;

    // Bundles what each list's worker needs to build its records: the account, the playlist id,
    // the kind of content and its category names.
    const auto params = [&](ContentCategory category, CategoryMap map) {
        return ItemListParams{account, playlist.id, category, std::move(map)};
    };
    auto live = items(m_client, QStringLiteral("get_live_streams"),
                      params(ContentCategory::live, std::move(liveMap)));
    auto movies = items(m_client, QStringLiteral("get_vod_streams"),
                        params(ContentCategory::movie, std::move(movieMap)));
    auto series = items(m_client, QStringLiteral("get_series"),
                        params(ContentCategory::series, std::move(seriesMap)));
    QList<QList<ChannelItem>> lists;
    lists.append(co_await live);
    lists.append(co_await movies);
    lists.append(co_await series);

    QList<ChannelItem> result;
    qsizetype delivered = 0;
    for (QList<ChannelItem>& list : lists) {
        // Empty lists, including failed ones, are neither delivered nor counted.
        if (list.isEmpty()) continue;
        delivered += list.size();
        if (collect) result.append(list);
        // A failing batch handler is logged and skipped, so the remaining lists are still
        // delivered. Its records still count as delivered.
        try {
            if (onBatch) {
                auto handled = onBatch(list);
                co_await handled;
            }
        } catch (const std::exception& error) {
            std::fprintf(stderr, "Playlist batch handler failed: %s\n", error.what());
        }
        // std::exchange moves the list out of lists, so the reference held here goes to
        // releaseOffLoop.
        releaseOffLoop(std::exchange(list, {}));
    }
    // This happens only when all three lists came back empty, for example when all three fetches
    // failed after a good login.
    if (delivered == 0) throw Error(QStringLiteral("Server returned 0 channels."));
    co_return result;
}

QCoro::Task<std::optional<QDateTime>> XtreamClient::accountExpiry(Playlist playlist) {
    const XtreamAccount account = XtreamAccount::fromPlaylist(playlist);
    if (account.base.isEmpty() || account.username.isEmpty()) co_return std::nullopt;
    try {
        auto fetch = fetchXtreamBody(m_client, account.apiUrl(), kLoginLimit);
        XtreamBody body = co_await fetch;
        // The expiry comes from the same bare login request that load checks.
        auto read = QtConcurrent::run(xtream::expiryFrom, std::move(body));
        co_return co_await read;
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

}  // namespace stellacast
