/*
 * Keeps each user setting as one key in an INI file through QSettings. Enum settings are stored by
 * name and read back through enumFromName, so absent or unknown text gives the enum's fallback,
 * and flags default to false. Per-section settings build their key from a prefix plus the section
 * name, and group lists are stored as compact JSON array text. Every setter goes through write,
 * which syncs the file and throws on failure. applyCustomGroupOrder rearranges group counts
 * according to a saved order.
 */
#include "data/services/app_preferences_service.h"

#include <QDir>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include "core/utils/app_identity.h"
#include "core/utils/error.h"

namespace stellacast {

namespace {

// These strings are the stored key names. Values already saved under a key are not found if that
// key's text changes.
const QString kThemeChoice = QStringLiteral("theme_choice");
const QString kHomeLayout = QStringLiteral("home_layout");
const QString kAutoUpdateInterval = QStringLiteral("auto_update_interval");
const QString kContentSortOrder = QStringLiteral("content_sort_order");
const QString kContentLayout = QStringLiteral("content_layout");
const QString kUseExternalPlayer = QStringLiteral("use_external_player");
const QString kTime24h = QStringLiteral("time_format_24h");
const QString kSharpVideoScaling = QStringLiteral("sharp_video_scaling");

// The key of a per-section family; a section text other than the three names is "live".
QString sectionKey(const char* prefix, const QString& section) {
    // For example, sectionKey("last_group_", "episode") gives "last_group_live", so any section
    // outside the three shares live's values.
    const bool known = section == QLatin1String("live") || section == QLatin1String("movie") ||
                       section == QLatin1String("series");
    return QLatin1String(prefix) + (known ? section : QStringLiteral("live"));
}

// Compact output has no spaces, for example ["News","Sports"].
QString toJsonArrayText(const QStringList& names) {
    return QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(names)).toJson(QJsonDocument::Compact));
}

}  // namespace

AppPreferencesService::AppPreferencesService()
    : AppPreferencesService(QDir(appDataDirectory()).filePath(QStringLiteral("preferences.ini"))) {}

AppPreferencesService::AppPreferencesService(const QString& filePath)
    : m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat)) {}

// --- storage helpers ---------------------------------------------------------------------

namespace {

std::optional<QString> readText(const QSettings& settings, const QString& key) {
    const QVariant value = settings.value(key);
    // An absent key gives an invalid QVariant, and both that and a null value read as no value.
    if (!value.isValid() || value.isNull()) return std::nullopt;
    return value.toString();
}

template <typename E>
E readEnum(const QSettings& settings, const QString& key) {
    // An absent key becomes an empty string, which matches no name, so the result is
    // EnumNames<E>::fallback.
    return enumFromName<E>(readText(settings, key).value_or(QString()));
}

bool readFlag(const QSettings& settings, const QString& key) {
    // The value goes through QVariant::toBool, so INI text such as "true" reads as true and
    // "false" or an absent key reads as false.
    return settings.value(key, false).toBool();
}

// A stored group list: absent is empty; text that is not a JSON array of strings is a failure
// of the getter (the program itself only ever writes such arrays).
QStringList readGroupList(const QSettings& settings, const QString& key) {
    const auto text = readText(settings, key);
    if (!text) return {};
    QJsonParseError parseError;
    // A parse error, a document that is not an array, or an item that is not a string each throws,
    // instead of returning part of the list.
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw Error(QStringLiteral("The stored setting \"%1\" is not valid JSON: %2")
                        .arg(key, parseError.errorString()));
    if (!document.isArray())
        throw Error(QStringLiteral("The stored setting \"%1\" is not a list").arg(key));
    QStringList names;
    for (const QJsonValue& item : document.array()) {
        if (!item.isString())
            throw Error(QStringLiteral("The stored setting \"%1\" holds something other than "
                                       "group names")
                            .arg(key));
        names.append(item.toString());
    }
    return names;
}

}  // namespace

// sync flushes to the file at once so that status reflects this write. On failure the in-memory
// value has already been set before Error is thrown.
void AppPreferencesService::write(const QString& key, const QVariant& value) {
    m_settings->setValue(key, value);
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError)
        throw Error(QStringLiteral("Could not save the setting \"%1\" to %2")
                        .arg(key, m_settings->fileName()));
}

// --- single values -----------------------------------------------------------------------

std::optional<QString> AppPreferencesService::themeChoiceId() const {
    return readText(*m_settings, kThemeChoice);
}
void AppPreferencesService::setThemeChoiceId(const QString& id) {
    write(kThemeChoice, id);
}

HomeLayout AppPreferencesService::homeLayout() const {
    return readEnum<HomeLayout>(*m_settings, kHomeLayout);
}
void AppPreferencesService::setHomeLayout(HomeLayout layout) {
    write(kHomeLayout, enumName(layout));
}

AutoUpdateInterval AppPreferencesService::autoUpdateInterval() const {
    return readEnum<AutoUpdateInterval>(*m_settings, kAutoUpdateInterval);
}
void AppPreferencesService::setAutoUpdateInterval(AutoUpdateInterval interval) {
    write(kAutoUpdateInterval, enumName(interval));
}

ContentSortOrder AppPreferencesService::contentSortOrder() const {
    return readEnum<ContentSortOrder>(*m_settings, kContentSortOrder);
}
void AppPreferencesService::setContentSortOrder(ContentSortOrder order) {
    write(kContentSortOrder, enumName(order));
}

ContentLayout AppPreferencesService::contentLayout() const {
    return readEnum<ContentLayout>(*m_settings, kContentLayout);
}
void AppPreferencesService::setContentLayout(ContentLayout layout) {
    write(kContentLayout, enumName(layout));
}

bool AppPreferencesService::useExternalPlayer() const {
    return readFlag(*m_settings, kUseExternalPlayer);
}
void AppPreferencesService::setUseExternalPlayer(bool value) {
    write(kUseExternalPlayer, value);
}

bool AppPreferencesService::time24h() const {
    return readFlag(*m_settings, kTime24h);
}
void AppPreferencesService::setTime24h(bool value) {
    write(kTime24h, value);
}

bool AppPreferencesService::sharpVideoScaling() const {
    return readFlag(*m_settings, kSharpVideoScaling);
}
void AppPreferencesService::setSharpVideoScaling(bool value) {
    write(kSharpVideoScaling, value);
}

// --- per section -------------------------------------------------------------------------

QStringList AppPreferencesService::hiddenGroups(const QString& section) const {
    // A set in order of first insertion.
    QStringList unique;
    // Duplicates in the stored list are dropped here, so a stored ["A","B","A"] reads as
    // ["A","B"].
    for (const QString& name : readGroupList(*m_settings, sectionKey("hidden_groups_", section)))
        if (!unique.contains(name)) unique.append(name);
    return unique;
}

void AppPreferencesService::setGroupHidden(const QString& section, const QString& group,
                                           bool hidden) {
    // This is a read-modify-write: it reads the deduplicated list, adds or removes the one group,
    // and rewrites the whole list. Hiding a group that is already hidden leaves the list
    // unchanged.
    QStringList groups = hiddenGroups(section);
    if (hidden && !groups.contains(group)) groups.append(group);
    if (!hidden) groups.removeAll(group);
    write(sectionKey("hidden_groups_", section), toJsonArrayText(groups));
}

QStringList AppPreferencesService::customGroupOrder(const QString& section) const {
    // Unlike hiddenGroups, this returns the list as stored, repeats included.
    // applyCustomGroupOrder places a repeated name only once.
    return readGroupList(*m_settings, sectionKey("custom_group_order_", section));
}

void AppPreferencesService::setCustomGroupOrder(const QString& section, const QStringList& names) {
    write(sectionKey("custom_group_order_", section), toJsonArrayText(names));
}

std::optional<QString> AppPreferencesService::lastSelectedGroup(const QString& section) const {
    return readText(*m_settings, sectionKey("last_group_", section));
}

void AppPreferencesService::setLastSelectedGroup(const QString& section, const QString& group) {
    write(sectionKey("last_group_", section), group);
}

std::optional<QString> AppPreferencesService::lastSelectedChannelId(const QString& section) const {
    return readText(*m_settings, sectionKey("last_channel_", section));
}

void AppPreferencesService::setLastSelectedChannelId(const QString& section, const QString& id) {
    write(sectionKey("last_channel_", section), id);
}

// --- custom order ------------------------------------------------------------------------

QList<GroupCount> AppPreferencesService::applyCustomGroupOrder(const QList<GroupCount>& groups,
                                                               const QStringList& order) {
    // An empty order returns the groups untouched, including any duplicate names.
    if (order.isEmpty()) return groups;
    // Each name keeps the position where it first appeared and the pair it had last.
    QStringList names;
    QHash<QString, GroupCount> byName;
    for (const GroupCount& group : groups) {
        // For example, the groups A(first), B, A(second) give names [A, B], and byName maps A to
        // A(second).
        if (!byName.contains(group.name)) names.append(group.name);
        byName.insert(group.name, group);
    }
    QList<GroupCount> arranged;
    arranged.reserve(names.size());
    // With the order [B, X, B], B is placed once. X is unknown and the second B has already been
    // erased, so both are skipped.
    for (const QString& name : order) {
        const auto it = byName.find(name);
        if (it == byName.end()) continue;  // unknown or already placed
        arranged.append(*it);
        byName.erase(it);
    }
    // Groups the order does not name (for example new ones) follow in the store's order.
    for (const QString& name : names) {
        // Groups left over follow in first-appearance order. With the order [B] and the groups A,
        // B, C, the result is B, A, C.
        const auto it = byName.constFind(name);
        if (it != byName.cend()) arranged.append(*it);
    }
    return arranged;
}

}  // namespace stellacast
