#pragma once

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <optional>

#include "data/services/database/order_fragments.h"
#include "presentation/providers/app_container.h"
#include "presentation/screens/browse/channel_page_model.h"
#include "presentation/screens/browse/group_list_model.h"
#include "presentation/screens/browse/keyed_pages.h"
#include "presentation/screens/browse/refresh_follower.h"
#include "presentation/screens/browse/search_debounce.h"

namespace stellacast {

class LivePreviewController;

// The rules of one browse section (Live TV or Movies): the category sidebar with its
// pseudo-groups, hidden groups and custom order; the right-hand pane (channel list, poster
// grid, search, favorites or recently viewed) read page by page from the store; the debounced
// search; the parental gate on selection; selection restore and reloads after a refresh.
class ContentBrowserController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(stellacast::AppContainer* container READ container WRITE setContainer NOTIFY
                   containerChanged REQUIRED)
    Q_PROPERTY(QString category READ categoryName WRITE setCategoryName NOTIFY containerChanged)
    Q_PROPERTY(bool shown READ isShown WRITE setShown NOTIFY shownChanged)
    Q_PROPERTY(QString title READ title NOTIFY containerChanged)
    Q_PROPERTY(bool isLive READ isLive NOTIFY containerChanged)
    Q_PROPERTY(stellacast::GroupListModel* groups READ groups CONSTANT)
    Q_PROPERTY(bool groupsLoaded READ groupsLoaded NOTIFY groupsChanged)
    Q_PROPERTY(bool hasRealGroups READ hasRealGroups NOTIFY groupsChanged)
    Q_PROPERTY(QString selectedKey READ selectedKey NOTIFY paneChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(QString searchQuery READ searchQuery NOTIFY paneChanged)
    Q_PROPERTY(Pane pane READ pane NOTIFY paneChanged)
    Q_PROPERTY(stellacast::ChannelPageModel* entries READ entries CONSTANT)
    Q_PROPERTY(stellacast::ChannelPageModel* paneEntries READ paneEntries CONSTANT)
    Q_PROPERTY(QString paneError READ paneError NOTIFY paneErrorChanged)
    Q_PROPERTY(QString selectedEntryId READ selectedEntryId NOTIFY selectionChanged)
    Q_PROPERTY(int selectedRow READ selectedRow NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedEntryName READ selectedEntryName NOTIFY selectionChanged)
    Q_PROPERTY(QVariantMap selectedEntry READ selectedEntry NOTIFY selectionChanged)
    Q_PROPERTY(int previewKey READ previewKey NOTIFY selectionChanged)
    Q_PROPERTY(QString sortLabel READ sortLabel NOTIFY paneChanged)
    Q_PROPERTY(QStringList sortLabels READ sortLabels CONSTANT)
    Q_PROPERTY(QString groupTitle READ groupTitle NOTIFY paneChanged)
    Q_PROPERTY(int groupCount READ groupCount NOTIFY paneChanged)
    Q_PROPERTY(bool stillLoading READ stillLoading NOTIFY stillLoadingChanged)
public:
    enum class Pane { Channels, Posters, Search, Favorites, Recent };
    Q_ENUM(Pane)
    static constexpr int kSearchDebounceMs = SearchDebounce::kDelayMs;

    explicit ContentBrowserController(QObject* parent = nullptr);
    ~ContentBrowserController() override;

    AppContainer* container() const { return m_container; }
    void setContainer(AppContainer* container);
    QString categoryName() const;
    void setCategoryName(const QString& name);
    ContentCategory category() const { return m_category; }
    bool isShown() const { return m_shown; }
    void setShown(bool shown);

    QString title() const;
    bool isLive() const { return m_category == ContentCategory::live; }
    GroupListModel* groups() const { return m_groups; }
    bool groupsLoaded() const { return m_groupsLoaded; }
    bool hasRealGroups() const { return !m_groups->groups().isEmpty(); }
    QString selectedKey() const { return m_selectedKey; }
    QString searchText() const { return m_search.text(); }
    void setSearchText(const QString& text);
    QString searchQuery() const { return m_search.query(); }
    Pane pane() const;
    ChannelPageModel* entries() const { return m_entries; }
    ChannelPageModel* paneEntries() const { return m_paneEntries; }
    QString paneError() const { return m_pane.error(); }
    QString selectedEntryId() const { return m_selectedId; }
    int selectedRow() const;
    QString selectedEntryName() const;
    QVariantMap selectedEntry() const;
    int previewKey() const { return m_previewKey; }
    QString sortLabel() const;
    static QStringList sortLabels();
    QString groupTitle() const;
    int groupCount() const;
    bool stillLoading() const;
    ChannelOrder channelOrder() const { return m_channelOrder; }
    GroupOrder groupOrder() const { return m_groupOrder; }
    ContentSortOrder sortOrder() const { return m_sortOrder; }
    int reloadCounter() const { return m_reloadCounter; }

    // The live preview pane of the selected channel, while one is shown (it registers itself).
    LivePreviewController* preview() const;
    void setPreview(LivePreviewController* preview);

    // Reads the preferences and loads the groups; the view calls it once when it opens.
    Q_INVOKABLE void start() { init(); }
    QCoro::Task<void> init();
    QCoro::Task<void> loadGroups();
    // A sidebar choice: the parental gate for adult-looking groups, then the new pane.
    Q_INVOKABLE void chooseGroup(const QString& key) { selectGroup(key); }
    QCoro::Task<void> selectGroup(QString key);
    // A row of the channel list or a poster tile chosen (Enter or a click).
    Q_INVOKABLE void activateEntry(int row) { activate(row); }
    QCoro::Task<void> activate(int row);
    // A row of the search, favorites or recent pane chosen.
    Q_INVOKABLE void activatePaneEntry(int row) { activatePane(row); }
    QCoro::Task<void> activatePane(int row);
    // The long press: adds the entry to the favorites.
    Q_INVOKABLE void addFavorite(int row) { favorite(row); }
    QCoro::Task<void> favorite(int row);
    // The poster grid's sort menu (an index into sortLabels); kept while the screen is open.
    Q_INVOKABLE void chooseSort(int index);
    // Where the sidebar scrolls so that the selected row lands one row below the top; -1 for
    // no scroll.
    Q_INVOKABLE qreal sidebarOffset(qreal maxExtent) const;
    // The sidebar's reorder button: the visible groups in the reorder screen; a saved order is
    // stored, the sort preference becomes custom and the groups are read again.
    Q_INVOKABLE void reorderGroups() { openGroupReorder(); }
    QCoro::Task<void> openGroupReorder();
    // Called after a playlist refresh finished successfully (the manager's refresh results):
    // groups and pane are read again.
    Q_INVOKABLE void refreshFinished();
    // Flushes the pending search at once (tests, and Enter in the search field).
    Q_INVOKABLE void applySearchNow();
    bool searchPending() const { return m_search.pending(); }

signals:
    void containerChanged();
    void shownChanged();
    void groupsChanged();
    void searchTextChanged();
    void paneChanged();
    void paneErrorChanged();
    void selectionChanged();
    void stillLoadingChanged();
    // The selected channel was chosen again: the view makes its preview full screen.
    void fullscreenRequested();

private:
    bool alive() const { return m_shown && m_container; }
    void rebuild();
    void setSelection(const ChannelItem* item);
    QCoro::Task<void> restoreSelection();
    QCoro::Task<void> loadProgress(QStringList ids);
    std::optional<QString> listGroup() const;

    QPointer<AppContainer> m_container;
    ContentCategory m_category = ContentCategory::live;
    bool m_shown = true;
    bool m_started = false;
    GroupListModel* m_groups;
    ChannelPageModel* m_entries;
    ChannelPageModel* m_paneEntries;
    bool m_groupsLoaded = false;
    QString m_selectedKey = QStringLiteral("all");
    SearchDebounce m_search;
    ContentSortOrder m_sortOrder = ContentSortOrder::playlistDefault;
    GroupOrder m_groupOrder = GroupOrder::playlistDefault;
    ChannelOrder m_channelOrder = ChannelOrder::playlistDefault;
    int m_reloadCounter = 0;
    QString m_listIdentity;
    KeyedPages m_pane;  // the search, favorites or recently viewed pane
    QString m_selectedId;
    int m_selectedRowSeen = -1;  // the selected row as the screen was last told
    int m_previewKey = 0;
    bool m_restoreDone = false;
    quint64 m_groupGeneration = 0;
    RefreshFollower m_refreshes;
    QPointer<LivePreviewController> m_preview;
};

}  // namespace stellacast
