/*
 * Turns the closed order constants into the fixed ORDER BY text the queries splice in, and turns a
 * user's ContentSortOrder into the group and channel constants. In each switch, playlistDefault
 * breaks to the return after it, so that return is the default order and also what any value
 * outside the enum gets.
 */
#include "data/services/database/order_fragments.h"

namespace stellacast {

// The fixed texts behind each constant. These are the only pieces of ORDER BY text the store
// ever splices into a statement.
QString orderFragment(GroupOrder order) {
    switch (order) {
        case GroupOrder::playlistDefault:
            break;
        case GroupOrder::nameAsc:
            return QStringLiteral("group_name COLLATE NOCASE ASC");
        case GroupOrder::recentlyAdded:
            // A group counts as new as its most recently inserted row.
            return QStringLiteral("MAX(rowid) DESC");
    }
    // A group sorts by the smallest group_order of its rows, with NULL read as 999999 so that
    // unnumbered groups come last, then by its earliest sort_order.
    return QStringLiteral("MIN(COALESCE(group_order, 999999)) ASC, MIN(sort_order) ASC");
}

QString orderFragment(ChannelOrder order) {
    switch (order) {
        case ChannelOrder::playlistDefault:
            break;
        case ChannelOrder::nameAsc:
            return QStringLiteral("name COLLATE NOCASE");
        case ChannelOrder::recentlyAdded:
            return QStringLiteral("rowid DESC");
        case ChannelOrder::custom:
            // custom_order is -1 by default in the schema, so in ascending order, rows never
            // placed by hand come before any row given a position of 0 or more.
            return QStringLiteral(
                "custom_order ASC, COALESCE(group_order, 999999) ASC, sort_order ASC");
        // A plain binary comparison: "Zoo" sorts before "apple".
        case ChannelOrder::nameAscPlain:
            return QStringLiteral("name ASC");
        case ChannelOrder::nameDesc:
            return QStringLiteral("name DESC");
    }
    // The same key as idx_ch_page_default after its category, so a page in this order can walk
    // that index.
    return QStringLiteral("COALESCE(group_order, 999999) ASC, sort_order ASC");
}

QString orderFragment(SeriesOrder order) {
    switch (order) {
        case SeriesOrder::playlistDefault:
            break;
        case SeriesOrder::titleAsc:
            return QStringLiteral("title COLLATE NOCASE");
        case SeriesOrder::titleDesc:
            return QStringLiteral("title COLLATE NOCASE DESC");
        case SeriesOrder::recentlyAdded:
            return QStringLiteral("rowid DESC");
    }
    return QStringLiteral("MIN(COALESCE(group_order, 999999)) ASC, MIN(sort_order) ASC");
}

// Groups have no custom order, so custom falls back to the playlist's order.
GroupOrder groupOrderFor(ContentSortOrder order) {
    switch (order) {
        case ContentSortOrder::nameAsc:
            return GroupOrder::nameAsc;
        case ContentSortOrder::recentlyAdded:
            return GroupOrder::recentlyAdded;
        case ContentSortOrder::playlistDefault:
        case ContentSortOrder::custom:
            break;  // a custom arrangement is applied on top of the playlist's own order
    }
    return GroupOrder::playlistDefault;
}

ChannelOrder channelOrderFor(ContentSortOrder order) {
    switch (order) {
        case ContentSortOrder::nameAsc:
            return ChannelOrder::nameAsc;
        case ContentSortOrder::recentlyAdded:
            return ChannelOrder::recentlyAdded;
        case ContentSortOrder::custom:
            return ChannelOrder::custom;
        case ContentSortOrder::playlistDefault:
            break;
    }
    return ChannelOrder::playlistDefault;
}

}  // namespace stellacast
