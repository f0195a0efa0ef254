#pragma once

#include <QList>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "data/models/enums.h"
#include "data/services/local_database_service.h"

namespace stellacast {

// Every user setting, kept in a preference file in the application data directory. No cache:
// every getter reads the store and every setter writes it at once. Reads and writes are
// synchronous (QSettings keeps the file in memory); failures throw Error.
class AppPreferencesService {
public:
    AppPreferencesService();  // opens <app data>/preferences.ini
    explicit AppPreferencesService(const QString& filePath);

    std::optional<QString> themeChoiceId() const;
    void setThemeChoiceId(const QString& id);
    HomeLayout homeLayout() const;
    void setHomeLayout(HomeLayout layout);
    AutoUpdateInterval autoUpdateInterval() const;
    void setAutoUpdateInterval(AutoUpdateInterval interval);
    ContentSortOrder contentSortOrder() const;
    void setContentSortOrder(ContentSortOrder order);
    ContentLayout contentLayout() const;
    void setContentLayout(ContentLayout layout);
    bool useExternalPlayer() const;
    void setUseExternalPlayer(bool value);
    bool time24h() const;
    void setTime24h(bool value);
    bool sharpVideoScaling() const;
    void setSharpVideoScaling(bool value);

    // Per browse section ("live", "movie", "series"; anything else is "live").
    QStringList hiddenGroups(const QString& section) const;  // a set, in insertion order
    void setGroupHidden(const QString& section, const QString& group, bool hidden);
    QStringList customGroupOrder(const QString& section) const;
    void setCustomGroupOrder(const QString& section, const QStringList& names);
    std::optional<QString> lastSelectedGroup(const QString& section) const;
    void setLastSelectedGroup(const QString& section, const QString& group);
    std::optional<QString> lastSelectedChannelId(const QString& section) const;
    void setLastSelectedChannelId(const QString& section, const QString& id);

    static QList<GroupCount> applyCustomGroupOrder(const QList<GroupCount>& groups,
                                                   const QStringList& order);

private:
    // Stores one value and makes sure it reached the file; throws Error otherwise.
    void write(const QString& key, const QVariant& value);

    std::unique_ptr<QSettings> m_settings;
};

}  // namespace stellacast
