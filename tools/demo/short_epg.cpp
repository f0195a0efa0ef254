#include "short_epg.h"

#include <QDateTime>
#include <QJsonArray>

#include "demo_catalogue.h"
#include "demo_names.h"

namespace stellacast::demo {
namespace {

QString utcText(qint64 secs) {
    return QDateTime::fromSecsSinceEpoch(secs, Qt::UTC)
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString base64(const QString& text) {
    return QString::fromLatin1(text.toUtf8().toBase64());
}

}  // namespace

QJsonObject shortEpg(const DemoCatalogue& catalogue, const LiveChannel& channel, qint64 nowSecs,
                     int limit) {
    // Each channel keeps its own rhythm of 30, 45 or 60 minute programmes, aligned to the epoch
    // so every request in the same slot sees the same schedule.
    static constexpr qint64 kSlotMinutes[] = {30, 45, 60};
    const qint64 slot = kSlotMinutes[mixSeed(quint32(channel.streamId)) % 3] * 60;
    const qint64 firstSlot = nowSecs / slot;
    const QString groupName = catalogue.liveCategories.at(channel.category).name;
    const QString epgId = QStringLiteral("demo.%1").arg(channel.streamId);

    QJsonArray listings;
    for (int i = 0; i < limit; ++i) {
        const qint64 slotNumber = firstSlot + i;
        const qint64 start = slotNumber * slot;
        const qint64 stop = start + slot;
        const QString title =
            programmeTitle(groupName, quint32(channel.streamId) * 7919U + quint32(slotNumber));
        listings.append(QJsonObject{
            {QStringLiteral("id"),
             QString::number(channel.streamId * 100000 + slotNumber % 100000)},
            {QStringLiteral("epg_id"), epgId},
            {QStringLiteral("title"), base64(title)},
            {QStringLiteral("lang"), QStringLiteral("en")},
            {QStringLiteral("start"), utcText(start)},
            {QStringLiteral("end"), utcText(stop)},
            {QStringLiteral("description"), base64(programmeDescription(title, channel.name))},
            {QStringLiteral("channel_id"), epgId},
            {QStringLiteral("start_timestamp"), QString::number(start)},
            {QStringLiteral("stop_timestamp"), QString::number(stop)}});
    }
    return QJsonObject{{QStringLiteral("epg_listings"), listings}};
}

}  // namespace stellacast::demo
