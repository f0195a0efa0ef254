/*
 * Builds records from Xtream answers: a login check, a category map, item lists and an account
 * expiry. Each entry point parses its body with a fresh simdjson parser through the shared JSON
 * readers. itemsFrom instead cuts a list into runs of kItemsPerRun items with arraySlices and
 * parses each run as its own small array, so no parsed form ever holds the whole list. Each item
 * gets a random id, and its group comes from the map built by categoriesFrom, which the caller
 * passes in ItemListParams.
 */
#include "data/services/xtream/xtream_records.h"

#include <QMutex>
#include <QUuid>

#include "data/services/xtream/json_array_slices.h"
#include "data/services/xtream/xtream_json.h"

namespace stellacast::xtream {

namespace {

// Items parsed as one document: small enough that the parsed form stays a few megabytes.
constexpr int kItemsPerRun = 2000;

bool hasContent(const std::optional<QString>& text) {
    return text && !text->trimmed().isEmpty();
}

struct Group {
    std::optional<QString> name;
    std::optional<int> order;
};

// The first entry of "category_ids" wins over "category_id". The name comes from the item's own
// "category_name", else the map's entry, else "Category " plus the id, and no id at all gives an
// empty group. The order is kept whenever the id is in the map, even when the item's own name is
// used. Example: id "7" absent from the map with no own name gives "Category 7" and no order.
Group resolveGroup(Object item, const CategoryMap& categories) {
    std::optional<QString> id;
    Element ids;
    if (!item.at_key("category_ids").get(ids) && ids.is_array()) {
        auto array = simdjson::dom::array(ids);
        // value_unsafe is reached only after the size check.
        if (array.size() > 0) id = normalizeId(array.at(0).value_unsafe());
    }
    if (!id) id = normalizeId(member(item, "category_id"));
    const auto found = id ? categories.constFind(*id) : categories.cend();
    const bool known = found != categories.cend();
    const std::optional<int> order =
        known ? std::optional<int>(found->order) : std::optional<int>();
    if (auto own = asText(member(item, "category_name")); hasContent(own))
        return {std::move(own), order};
    if (known && !found->name.trimmed().isEmpty()) return {found->name, order};
    if (!id) return {};
    return {QStringLiteral("Category ") + *id, order};
}

// Ids are random per call, so loading the same list twice gives different ids.
QString newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

ChannelItem streamRecord(Object item, const ItemListParams& params) {
    ChannelItem record;
    record.id = newId();
    record.playlistId = params.playlistId;
    record.name = asText(member(item, "name")).value_or(QStringLiteral("Unknown"));
    record.category = params.category;
    auto logo = asText(member(item, "stream_icon"));
    // A present "stream_icon", even a blank one, is used; "cover" applies only when it is missing
    // or null.
    record.logoUrl = logo ? std::move(logo) : asText(member(item, "cover"));
    auto group = resolveGroup(item, params.categories);
    record.groupName = std::move(group.name);
    record.groupOrder = group.order;
    // Series items take only their cover as logo and return before any sort hint, stream id or
    // address is set.
    if (params.category == ContentCategory::series) {
        record.logoUrl = asText(member(item, "cover"));
        record.seriesId = asText(member(item, "series_id"));
        record.seriesTitle = record.name;
        return record;
    }
    record.sortHint = parseSortHint(member(item, "num"));
    record.streamId = normalizeId(member(item, "stream_id"));
    // The address uses the id as sent, so a server id like "12.0" stays in the path while streamId
    // holds the normalised "12".
    const QString sentId = asText(member(item, "stream_id")).value_or(QString());
    if (params.category == ContentCategory::live) {
        record.streamUrl = params.account.streamAddress(u"live", sentId, u"m3u8");
    } else {
        // A missing or null extension falls back to mp4; live streams always use m3u8.
        const QString extension =
            asText(member(item, "container_extension")).value_or(QStringLiteral("mp4"));
        record.streamUrl = params.account.streamAddress(u"movie", sentId, extension);
    }
    return record;
}

}  // namespace

bool loginAccepted(XtreamBody body) {
    simdjson::dom::parser parser;
    const auto root = parseJson(parser, body);
    if (!root || !root->is_object()) return false;
    return present(Object(*root), "user_info").has_value();
}

CategoryMap categoriesFrom(XtreamBody body) {
    simdjson::dom::parser parser;
    const auto root = parseJson(parser, body);
    CategoryMap map;
    if (!root || !root->is_array()) return map;
    int position = 0;
    for (Element element : simdjson::dom::array(*root)) {
        if (!element.is_object()) continue;
        const Object object(element);
        // The position counts every object, including those skipped below for a missing id or
        // blank name, so orders can have gaps.
        const int order = position++;
        const auto id = normalizeId(member(object, "category_id"));
        auto name = asText(member(object, "category_name"));
        if (!id || !hasContent(name)) continue;
        // A repeated id replaces the earlier entry, so the later position wins.
        map.insert(*id, CategoryEntry{std::move(*name), order});
    }
    return map;
}

QList<ChannelItem> itemsFrom(XtreamBody body, const ItemListParams& params) {
    // One list at a time: even parsed in runs, a large list's text and records are big, and the
    // lists are handed on one after the other anyway.
    static QMutex oneAtATime;
    const QMutexLocker lock(&oneAtATime);
    const auto text = joinBody(body);
    if (!text) return {};
    const auto slices = arraySlices(*text, kItemsPerRun);
    if (!slices) return {};  // not an array, or cut off
    QList<ChannelItem> records;
    simdjson::dom::parser parser;
    QByteArray run;
    for (const auto& [begin, end] : *slices) {
        // Each slice is wrapped as "[" slice "]" so it parses as a standalone array. The reserve
        // includes simdjson's padding, as parsePadded requires.
        run.resize(0);
        run.reserve(end - begin + 2 + qsizetype(simdjson::SIMDJSON_PADDING));
        run.append('[');
        run.append(text->constData() + begin, end - begin);
        run.append(']');
        const auto root = parsePadded(parser, run);
        // One bad run discards everything, including records from earlier runs.
        if (!root) return {};  // the list as a whole is no valid JSON
        for (Element element : simdjson::dom::array(*root)) {
            if (element.is_object()) records.append(streamRecord(Object(element), params));
        }
    }
    return records;
}

std::optional<QDateTime> expiryFrom(XtreamBody body) {
    simdjson::dom::parser parser;
    const auto root = parseJson(parser, body);
    if (!root || !root->is_object()) return std::nullopt;
    const auto info = member(Object(*root), "user_info");
    if (!info || !info->is_object()) return std::nullopt;
    const auto text = asText(member(Object(*info), "exp_date"));
    if (!text) return std::nullopt;
    const auto seconds = readWholeNumber(*text);
    // Zero, negative or non-numeric dates give none. A DOUBLE such as 1700000000.0 becomes text
    // with a point and also gives none.
    if (!seconds || *seconds <= 0) return std::nullopt;
    const QDateTime when = QDateTime::fromSecsSinceEpoch(*seconds, Qt::LocalTime);
    if (!when.isValid()) return std::nullopt;
    return when;
}

}  // namespace stellacast::xtream
