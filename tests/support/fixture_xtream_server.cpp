/*
 * Serves Xtream Codes player API answers through a FixtureHttpServer. Its handler sends any path
 * ending in /player_api.php to a per-action answer table, guarded by this class's own mutex, and
 * lets other paths fall through to the HTTP server's 404. Recorded requests are filtered the same
 * way to list and count API calls by action.
 */
#include "fixture_xtream_server.h"

#include <QFile>
#include <QMutexLocker>
#include <QUrl>

namespace stellacast::test {

namespace {

QUrlQuery queryOf(const RecordedRequest& request) {
    // The recorded path carries the query, so parsing it as a URL yields the query string. A
    // missing action item reads as "", which is the key of the login check.
    return QUrlQuery(QUrl(QString::fromUtf8(request.path)).query(QUrl::FullyEncoded));
}

bool isApiRequest(const RecordedRequest& request) {
    return QUrl(QString::fromUtf8(request.path)).path().endsWith(QLatin1String("/player_api.php"));
}

}  // namespace

QByteArray xtreamSample(const QString& fileName) {
    QFile file(QStringLiteral(STELLACAST_XTREAM_SAMPLES "/") + fileName);
    // A missing sample stops the whole test run through qFatal instead of returning empty bytes.
    if (!file.open(QIODevice::ReadOnly)) qFatal("missing Xtream sample %s", qPrintable(fileName));
    return file.readAll();
}

FixtureXtreamServer::FixtureXtreamServer() {
    // The login answer is preset under action "" so that a fresh server accepts the account.
    setJson(QString(), R"({"user_info":{"username":"u","auth":1,"status":"Active"},)"
                       R"("server_info":{"url":"127.0.0.1"}})");
    m_http.setHandler([this](const RecordedRequest& request) -> std::optional<FixtureResponse> {
        if (!isApiRequest(request)) return std::nullopt;
        const QString action = queryOf(request).queryItemValue(QStringLiteral("action"));
        QMutexLocker lock(&m_mutex);
        // Actions with no answer set get status 200 and body "[]", with no Content-Type header.
        return m_answers.value(action, FixtureResponse{200, "[]"});
    });
}

QString FixtureXtreamServer::host() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_http.port());
}

void FixtureXtreamServer::setAnswer(const QString& action, FixtureResponse response) {
    QMutexLocker lock(&m_mutex);
    m_answers.insert(action, std::move(response));
}

void FixtureXtreamServer::setJson(const QString& action, const QByteArray& json, int status) {
    FixtureResponse response{status, json};
    response.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/json"));
    setAnswer(action, std::move(response));
}

void FixtureXtreamServer::setSample(const QString& action, const QString& fileName) {
    setJson(action, xtreamSample(fileName));
}

void FixtureXtreamServer::useSamples() {
    // The empty action keys the login sample, matching a login request that carries no action.
    const std::pair<const char*, const char*> samples[] = {
        {"", "login.json"},
        {"get_live_categories", "live_categories.json"},
        {"get_vod_categories", "vod_categories.json"},
        {"get_series_categories", "series_categories.json"},
        {"get_live_streams", "live_streams.json"},
        {"get_vod_streams", "vod_streams.json"},
        {"get_series", "series.json"},
        {"get_series_info", "series_info.json"},
        {"get_vod_info", "vod_info.json"},
        {"get_short_epg", "short_epg.json"},
    };
    for (const auto& [action, file] : samples)
        setSample(QString::fromLatin1(action), QString::fromLatin1(file));
}

QList<QUrlQuery> FixtureXtreamServer::apiRequests() const {
    QList<QUrlQuery> queries;
    // requests() copies the log under the HTTP server's lock, so the filtering works on a
    // snapshot.
    for (const auto& request : m_http.requests())
        if (isApiRequest(request)) queries.append(queryOf(request));
    return queries;
}

int FixtureXtreamServer::count(const QString& action) const {
    int n = 0;
    for (const auto& query : apiRequests())
        if (query.queryItemValue(QStringLiteral("action")) == action) ++n;
    return n;
}

}  // namespace stellacast::test
