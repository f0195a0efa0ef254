#include "data/services/database/channel_rows.h"

#include <QSet>

#include "data/services/database/sqlite_connection.h"

namespace stellacast {

QList<ChannelItem> selectChannels(SqliteConnection& db, const QString& sql,
                                  const QVariantList& params) {
    const QList<QVariantMap> rows = db.select(sql, params);
    QList<ChannelItem> items;
    items.reserve(rows.size());
    for (const auto& row : rows) items.append(ChannelItem::fromJson(row));
    return items;
}

QString containsPattern(const QString& text) {
    // The escape character is escaped as well: left alone, a backslash typed by the user would
    // swallow the character after it, and a trailing one would turn the closing "%" into a
    // literal percent sign, so such names could never be found.
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('%'), QLatin1String("\\%"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

QString placeholders(qsizetype count) {
    QString text;
    text.reserve(count * 2);
    for (qsizetype i = 0; i < count; ++i) {
        if (i > 0) text += QLatin1Char(',');
        text += QLatin1Char('?');
    }
    return text;
}

QStringList distinctInOrder(const QStringList& values) {
    QStringList result;
    QSet<QString> seen;
    for (const auto& value : values)
        if (!seen.contains(value)) {
            seen.insert(value);
            result.append(value);
        }
    return result;
}

}  // namespace stellacast
