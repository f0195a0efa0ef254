#pragma once

#include <QByteArray>

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>
#include "data/services/xtream/xtream_body.h"

#include "data/models/channel.h"
#include "data/services/xtream/xtream_account.h"

// Turning Xtream Codes answers into records. Pure functions of the answer's bytes, safe to run on
// any thread; a body of the wrong shape gives the empty answer, never a failure.
namespace stellacast::xtream {

struct CategoryEntry {
    QString name;  // as sent, untrimmed
    int order = 0;
};
using CategoryMap = QHash<QString, CategoryEntry>;

// The login check passes when the body is an object with a non-null "user_info".
bool loginAccepted(XtreamBody body);

// From category id to (name, position among the array's objects).
CategoryMap categoriesFrom(XtreamBody body);

// What one item list is turned into.
struct ItemListParams {
    XtreamAccount account;
    QString playlistId;
    ContentCategory category = ContentCategory::live;  // live, movie or series
    CategoryMap categories;
};
QList<ChannelItem> itemsFrom(XtreamBody body, const ItemListParams& params);

// "user_info"."exp_date" as seconds since the epoch, as a local date-time; none unless > 0.
std::optional<QDateTime> expiryFrom(XtreamBody body);

}  // namespace stellacast::xtream
