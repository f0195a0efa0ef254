#pragma once

#include <QString>

#include "data/models/enums.h"

namespace stellacast {

// The closed set of ORDER BY fragments the store accepts. Callers choose a constant; the store
// maps it to fixed text, so no outside text ever reaches a statement.
enum class GroupOrder { playlistDefault, nameAsc, recentlyAdded };
enum class ChannelOrder { playlistDefault, nameAsc, recentlyAdded, custom, nameAscPlain, nameDesc };
enum class SeriesOrder { playlistDefault, titleAsc, titleDesc, recentlyAdded };

QString orderFragment(GroupOrder order);
QString orderFragment(ChannelOrder order);
QString orderFragment(SeriesOrder order);

// The fragments chosen for a user's ContentSortOrder.
GroupOrder groupOrderFor(ContentSortOrder order);
ChannelOrder channelOrderFor(ContentSortOrder order);

}  // namespace stellacast
