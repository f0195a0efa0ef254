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

// The rules of the series browser: the category sidebar (pseudo-groups, counts, hidden
// categories, custom order, parental gate), the poster grid of series read page by page from
// the store (a category, the favorites, the recently viewed or the search hits), the debounced
// search, the sort menu, the long-press favorite and the opening of a series' detail page.
// The sidebar and the grid views of the content browser draw it: it offers the same names.
class SeriesBrowserController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(stellacast::AppContainer* container READ container WRITE setContainer NOTIFY
                   containerChanged REQUIRED)
    Q_PROPERTY(bool shown READ isShown WRITE setShown NOTIFY shownChanged)
    Q_PROPERTY(stellacast::GroupListModel* groups READ groups CONSTANT)
    Q_PROPERTY(bool groupsLoaded READ groupsLoaded NOTIFY groupsChanged)
    Q_PROPERTY(bool groupsFailed READ groupsFailed NOTIFY groupsChanged)
    Q_PROPERTY(bool hasRealGroups READ hasRealGroups NOTIFY groupsChanged)
    Q_PROPERTY(QString selectedKey READ selectedKey NOTIFY paneChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(QString searchQuery READ searchQuery NOTIFY paneChanged)
    Q_PROPERTY(stellacast::ChannelPageModel* entries READ entries CONSTANT)
    Q_PROPERTY(QString gridError READ gridError NOTIFY gridErrorChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY paneChanged)
    Q_PROPERTY(QString sortLabel READ sortLabel NOTIFY paneChanged)
    Q_PROPERTY(QStringList sortLabels READ sortLabels CONSTANT)
    Q_PROPERTY(QString selectionTitle READ selectionTitle NOTIFY paneChanged)
    Q_PROPERTY(bool stillLoading READ stillLoading NOTIFY stillLoadingChanged)
public:
    static constexpr int kSearchDebounceMs = SearchDebounce::kDelayMs;

    explicit SeriesBrowserController(QObject* parent = nullptr);
    ~SeriesBrowserController() override;

    AppContainer* container() const { return m_container; }
    void setContainer(AppContainer* container);
    bool isShown() const { return m_shown; }
    void setShown(bool shown);

    GroupListModel* groups() const { return m_groups; }
    bool groupsLoaded() const { return m_groupsLoaded; }
    bool groupsFailed() const { return m_groupsFailed; }
    bool hasRealGroups() const { return !m_groups->groups().isEmpty(); }
    QString selectedKey() const { return m_selectedKey; }
    QString searchText() const { return m_search.text(); }
    void setSearchText(const QString& text);
    QString searchQuery() const { return m_search.query(); }
    ChannelPageModel* entries() const { return m_entries; }
    QString gridError() const { return m_grid.error(); }
    QString emptyText() const;
    QString sortLabel() const;
    static QStringList sortLabels();
    SeriesOrder seriesOrder() const { return m_order; }
    QString selectionTitle() const;
    std::optional<int> totalCount() const { return m_total; }
    bool stillLoading() const;
    bool searchPending() const { return m_search.pending(); }
    int reloadCounter() const { return m_reloadCounter; }

    // Reads the categories and the first page; the view calls it once when it opens.
    Q_INVOKABLE void start() { init(); }
    QCoro::Task<void> init();
    QCoro::Task<void> loadGroups();
    QCoro::Task<void> loadTotal();
    // A sidebar choice: the parental gate for adult-looking categories, then the new grid.
    Q_INVOKABLE void chooseGroup(const QString& key) { selectGroup(key); }
    QCoro::Task<void> selectGroup(QString key);
    // A card chosen: the series' detail page (after the gate for an adult-looking category).
    Q_INVOKABLE void activateEntry(int row) { openSeriesDetail(row); }
    QCoro::Task<void> openSeriesDetail(int row);
    // The long press: adds the series to the favorites (never removes it).
    Q_INVOKABLE void addFavorite(int row) { favorite(row); }
    QCoro::Task<void> favorite(int row);
    // The sort menu (an index into sortLabels); kept while the screen is open.
    Q_INVOKABLE void chooseSort(int index);
    Q_INVOKABLE qreal sidebarOffset(qreal maxExtent) const;
    // The reorder button: the loaded categories in the reorder screen.
    Q_INVOKABLE void reorderGroups() { openGroupReorder(); }
    QCoro::Task<void> openGroupReorder();
    // Called after a playlist refresh finished successfully (the manager's refresh results):
    // categories, total and grid are read again.
    Q_INVOKABLE void refreshFinished();
    Q_INVOKABLE void applySearchNow();

signals:
    void containerChanged();
    void shownChanged();
    void groupsChanged();
    void searchTextChanged();
    void paneChanged();
    void gridErrorChanged();
    void stillLoadingChanged();

private:
    bool alive() const { return m_shown && m_container; }
    // Makes the grid the current state asks for; a new identity starts it over.
    void rebuild();

    QPointer<AppContainer> m_container;
    bool m_shown = true;
    bool m_started = false;
    GroupListModel* m_groups;
    ChannelPageModel* m_entries;
    bool m_groupsLoaded = false;
    bool m_groupsFailed = false;
    std::optional<int> m_total;
    QString m_selectedKey = QStringLiteral("all");
    SearchDebounce m_search;
    SeriesOrder m_order = SeriesOrder::playlistDefault;
    KeyedPages m_grid;
    int m_reloadCounter = 0;
    quint64 m_groupGeneration = 0;
    quint64 m_totalGeneration = 0;
    RefreshFollower m_refreshes;
};

}  // namespace stellacast
