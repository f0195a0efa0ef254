#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace stellacast::demo {

class DemoCatalogue;
struct DemoCategory;
struct LiveChannel;
struct Movie;
struct Series;

// The catalogue's records in the JSON shapes an Xtream Codes panel answers with. `base` is the
// server's own address, used for the image addresses.
class XtreamJson {
public:
    XtreamJson(const DemoCatalogue& catalogue, QString base);

    static QJsonArray categories(const QList<DemoCategory>& list);
    QJsonObject liveStream(const LiveChannel& channel) const;
    QJsonObject vodStream(const Movie& movie) const;
    QJsonObject seriesItem(const Series& show) const;
    QJsonObject seriesInfo(const Series& show) const;
    QJsonObject vodInfo(const Movie& movie) const;

private:
    const DemoCatalogue& m_catalogue;
    QString m_base;
};

}  // namespace stellacast::demo
