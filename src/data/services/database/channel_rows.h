#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

#include "data/models/channel.h"

namespace stellacast {

class SqliteConnection;

// Runs a query over "channels" rows on the database thread and reads each row as an entry.
QList<ChannelItem> selectChannels(SqliteConnection& db, const QString& sql,
                                  const QVariantList& params = {});

// "%" + text + "%" for LIKE ... ESCAPE '\', with the text's own "%" (and the escape character
// itself) taken literally; "_" keeps its meaning of any one character.
QString containsPattern(const QString& text);

// "?,?,...,?" with one placeholder per value.
QString placeholders(qsizetype count);

// The values in their first-seen order without repeats.
QStringList distinctInOrder(const QStringList& values);

}  // namespace stellacast
