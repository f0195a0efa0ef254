#include "xtream_api.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

#include "demo_catalogue.h"
#include "short_epg.h"
#include "xtream_json.h"

namespace stellacast::demo {
namespace {

constexpr qint64 kYearSecs = 365LL * 24 * 3600;
constexpr int kDefaultEpgLimit = 4;

QByteArray json(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}
QByteArray json(const QJsonArray& array) {
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

QString value(const QUrlQuery& query, const char* key) {
    return query.queryItemValue(QLatin1String(key), QUrl::FullyDecoded);
}

// A panel filters a stream list when the request names a category.
template <typename Item, typename ToJson>
QByteArray streamList(const QList<Item>& items, const QList<DemoCategory>& categories,
                      const QString& categoryFilter, ToJson toJson) {
    QJsonArray result;
    for (const Item& item : items) {
        if (!categoryFilter.isEmpty() && categories.at(item.category).id != categoryFilter)
            continue;
        result.append(toJson(item));
    }
    return json(result);
}

}  // namespace

XtreamApi::XtreamApi(const DemoCatalogue& catalogue, DemoAccount account, QString base,
                     qint64 startedSecs, quint16 port)
    : m_catalogue(catalogue),
      m_account(std::move(account)),
      m_base(std::move(base)),
      m_expirySecs(startedSecs + kYearSecs),
      m_createdSecs(startedSecs - 30 * 24 * 3600),
      m_port(port) {}

QByteArray XtreamApi::answer(const QUrlQuery& query, qint64 nowSecs) const {
    if (!m_account.accepts(value(query, "username"), value(query, "password"))) {
        // No "user_info" at all: the player's login check reads that as refused credentials.
        return json(QJsonObject{
            {QStringLiteral("auth"), 0},
            {QStringLiteral("message"), QStringLiteral("Invalid username or password")}});
    }
    const QString name = value(query, "action");
    if (name.isEmpty()) return login(nowSecs);
    return action(name, query, nowSecs);
}

QByteArray XtreamApi::login(qint64 nowSecs) const {
    // The password is not echoed back: the player already holds it and nothing reads it here.
    const QJsonObject userInfo{
        {QStringLiteral("username"), m_account.username},
        {QStringLiteral("message"), QStringLiteral("Welcome to the Stellacast demo")},
        {QStringLiteral("auth"), 1},
        {QStringLiteral("status"), QStringLiteral("Active")},
        {QStringLiteral("exp_date"), QString::number(m_expirySecs)},
        {QStringLiteral("is_trial"), QStringLiteral("0")},
        {QStringLiteral("active_cons"), QStringLiteral("0")},
        {QStringLiteral("created_at"), QString::number(m_createdSecs)},
        {QStringLiteral("max_connections"), QStringLiteral("1")},
        {QStringLiteral("allowed_output_formats"),
         QJsonArray{QStringLiteral("m3u8"), QStringLiteral("ts")}}};
    const QJsonObject serverInfo{
        {QStringLiteral("url"), QStringLiteral("127.0.0.1")},
        {QStringLiteral("port"), QString::number(m_port)},
        {QStringLiteral("https_port"), QString()},
        {QStringLiteral("server_protocol"), QStringLiteral("http")},
        {QStringLiteral("rtmp_port"), QString()},
        {QStringLiteral("timezone"), QStringLiteral("UTC")},
        {QStringLiteral("timestamp_now"), nowSecs},
        {QStringLiteral("time_now"), QDateTime::fromSecsSinceEpoch(nowSecs, Qt::UTC)
                                         .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))}};
    return json(QJsonObject{{QStringLiteral("user_info"), userInfo},
                            {QStringLiteral("server_info"), serverInfo}});
}

QByteArray XtreamApi::action(const QString& name, const QUrlQuery& query, qint64 nowSecs) const {
    const XtreamJson shapes(m_catalogue, m_base);
    const QString category = value(query, "category_id");
    if (name == QLatin1String("get_live_categories"))
        return json(XtreamJson::categories(m_catalogue.liveCategories));
    if (name == QLatin1String("get_vod_categories"))
        return json(XtreamJson::categories(m_catalogue.movieCategories));
    if (name == QLatin1String("get_series_categories"))
        return json(XtreamJson::categories(m_catalogue.seriesCategories));
    if (name == QLatin1String("get_live_streams"))
        return streamList(m_catalogue.channels, m_catalogue.liveCategories, category,
                          [&](const LiveChannel& item) { return shapes.liveStream(item); });
    if (name == QLatin1String("get_vod_streams"))
        return streamList(m_catalogue.movies, m_catalogue.movieCategories, category,
                          [&](const Movie& item) { return shapes.vodStream(item); });
    if (name == QLatin1String("get_series"))
        return streamList(m_catalogue.series, m_catalogue.seriesCategories, category,
                          [&](const Series& item) { return shapes.seriesItem(item); });
    if (name == QLatin1String("get_series_info")) {
        if (const Series* show = m_catalogue.findSeries(value(query, "series_id").toInt()))
            return json(shapes.seriesInfo(*show));
        // What a panel answers for an unknown series: empty lists where objects would be.
        return json(QJsonObject{{QStringLiteral("seasons"), QJsonArray()},
                                {QStringLiteral("info"), QJsonArray()},
                                {QStringLiteral("episodes"), QJsonArray()}});
    }
    if (name == QLatin1String("get_vod_info")) {
        if (const Movie* movie = m_catalogue.movie(value(query, "vod_id").toInt()))
            return json(shapes.vodInfo(*movie));
        return json(QJsonObject{{QStringLiteral("info"), QJsonArray()},
                                {QStringLiteral("movie_data"), QJsonArray()}});
    }
    if (name == QLatin1String("get_short_epg")) {
        const LiveChannel* channel = m_catalogue.channel(value(query, "stream_id").toInt());
        if (!channel) return json(QJsonObject{{QStringLiteral("epg_listings"), QJsonArray()}});
        bool ok = false;
        int limit = value(query, "limit").toInt(&ok);
        if (!ok || limit < 1) limit = kDefaultEpgLimit;
        return json(shortEpg(m_catalogue, *channel, nowSecs, qMin(limit, 50)));
    }
    return json(QJsonArray());
}

}  // namespace stellacast::demo
