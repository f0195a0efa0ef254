/*
 * Drives the series screen. loadGroups fills the category sidebar. rebuild fills the poster grid:
 * it picks a paged reader (search hits, favorites or recent, or a category in the chosen order)
 * and gives it to the KeyedPages grid under a text identity. Search text goes through the
 * debounce, whose due signal runs applySearchNow; sort choices, sidebar choices, favorites and
 * finished refreshes also end in rebuild. Async steps re-check a QPointer to this and alive()
 * after each await, and categories and the total also check a generation counter, so a late or
 * overtaken result is dropped.
 */
#include "presentation/screens/series/series_browser_controller.h"

#include <QDebug>
#include <algorithm>
#include <memory>

#include "data/services/app_preferences_service.h"
#include "data/services/local_database_service.h"
#include "data/services/parental_control_service.h"
#include "presentation/screens/browse/category_reorder.h"
#include "presentation/screens/browse/parental_gate.h"
#include "presentation/screens/series/series_pages.h"
#include "presentation/services/navigator.h"
#include "presentation/services/notices.h"
#include "presentation/services/route.h"

namespace stellacast {

namespace {

// Pseudo-keys for the sidebar's fixed entries. kSection selects the series section's hidden
// groups, custom order and reorder.
const QString kAll = QStringLiteral("all");
const QString kRecent = QStringLiteral("recent");
const QString kFavorites = QStringLiteral("favorites");
const QString kSection = QStringLiteral("series");

// Pairs a menu label with its order. chooseSort indexes this table, and sortLabel searches it by
// order.
struct SortChoice {
    const char* label;
    SeriesOrder order;
};
// The sort menu, in menu order.
constexpr SortChoice kSortChoices[] = {
    {"Default (Playlist Order)", SeriesOrder::playlistDefault},
    {"Name (A → Z)", SeriesOrder::titleAsc},
    {"Name (Z → A)", SeriesOrder::titleDesc},
    {"Recently added", SeriesOrder::recentlyAdded},
};

}  // namespace

SeriesBrowserController::SeriesBrowserController(QObject* parent)
    : QObject(parent),
      m_groups(new GroupListModel(this)),
      m_entries(new ChannelPageModel(this)),
      m_grid(m_entries) {
    // A settled search text arrives here and is applied.
    connect(&m_search, &SearchDebounce::due, this, &SeriesBrowserController::applySearchNow);
    connect(&m_grid, &KeyedPages::errorChanged, this, &SeriesBrowserController::gridErrorChanged);
    // Only a successful refresh reloads the screen.
    connect(&m_refreshes, &RefreshFollower::refreshSucceeded, this,
            &SeriesBrowserController::refreshFinished);
}

SeriesBrowserController::~SeriesBrowserController() = default;

void SeriesBrowserController::setContainer(AppContainer* container) {
    if (container == m_container) return;
    // Drops every connection from the old container, so its loading signal no longer reaches this
    // object.
    if (m_container) disconnect(m_container, nullptr, this, nullptr);
    m_container = container;
    if (m_container)
        connect(m_container, &AppContainer::playlistLoadingChanged, this,
                &SeriesBrowserController::stillLoadingChanged);
    // The refresh follower always follows the same container as this controller.
    m_refreshes.setContainer(m_container);
    emit containerChanged();
}

void SeriesBrowserController::setShown(bool shown) {
    if (shown == m_shown) return;
    m_shown = shown;
    // Hiding drops a pending search, so no rebuild runs on a hidden screen.
    if (!m_shown) m_search.cancel();
    emit shownChanged();
}

bool SeriesBrowserController::stillLoading() const {
    // Loading is reported while the container's loading playlist value is non-empty.
    return m_container && !m_container->playlistLoading().isEmpty();
}

QCoro::Task<void> SeriesBrowserController::init() {
    // Runs at most once. While hidden or without a container it returns before setting m_started,
    // so a later start can still run.
    if (m_started || !alive()) co_return;
    m_started = true;
    // The grid and the total start without waiting for the categories. Only loadGroups is awaited.
    rebuild();
    loadTotal();
    co_await loadGroups();
}

QCoro::Task<void> SeriesBrowserController::loadGroups() {
    if (!alive()) co_return;
    QPointer<SeriesBrowserController> self(this);
    // A newer loadGroups call raises the counter, so this call's result is then dropped.
    const quint64 generation = ++m_groupGeneration;
    auto& prefs = m_container->service<AppPreferencesService>();
    // The preference is read before the await, so the database ordering and the custom reordering
    // below use the same choice.
    const ContentSortOrder preference = prefs.contentSortOrder();
    QList<GroupCount> groups;
    bool failed = false;
    try {
        groups = co_await m_container->service<LocalDatabaseService>().getSeriesGroups(
            groupOrderFor(preference));
    } catch (const std::exception& e) {
        qWarning().noquote() << "Could not read the series categories:" << e.what();
        failed = true;
    }
    // self is checked before any member is touched, because the object may have been destroyed
    // during the await.
    if (!self || !self->alive() || generation != m_groupGeneration) co_return;
    if (!failed) {
        // The custom order is applied on top of the order the database returned.
        if (preference == ContentSortOrder::custom)
            groups = AppPreferencesService::applyCustomGroupOrder(groups,
                                                                  prefs.customGroupOrder(kSection));
        // Categories the settings screen hides stay out of the sidebar, as in the other
        // sections.
        const QStringList hidden = prefs.hiddenGroups(kSection);
        groups.removeIf([&](const GroupCount& g) { return hidden.contains(g.name); });
    }
    // The sum counts only the visible categories. After a failure the list is empty, the sum is 0
    // and groupsFailed is set.
    int sum = 0;
    for (const GroupCount& g : groups) sum += g.count;
    m_groupsFailed = failed;
    m_groupsLoaded = !failed;
    m_groups->setGroups(std::move(groups), sum);
    emit groupsChanged();
    emit paneChanged();  // the title's count comes from the categories
}

QCoro::Task<void> SeriesBrowserController::loadTotal() {
    if (!alive()) co_return;
    QPointer<SeriesBrowserController> self(this);
    const quint64 generation = ++m_totalGeneration;
    std::optional<int> total;
    try {
        total = co_await m_container->service<LocalDatabaseService>().countSeries();
    } catch (const std::exception& e) {
        qWarning().noquote() << "Could not count the series:" << e.what();
    }
    if (!self || !self->alive() || generation != m_totalGeneration) co_return;
    // A failed count leaves m_total and the title as they were.
    if (!total) co_return;  // the title keeps the count it had
    m_total = total;
    emit paneChanged();
}

void SeriesBrowserController::rebuild() {
    if (!m_container) return;
    LocalDatabaseService* db = &m_container->service<LocalDatabaseService>();
    const QString query = searchQuery().trimmed();
    QString identity;
    ChannelPageModel::PageReader reader;
    // A search overrides the sidebar choice. Example identities: "search\nfoo\n0", or
    // "list\nDrama\n<order fragment>\n2" for a category at reload 2.
    if (!query.isEmpty()) {
        identity = QStringLiteral("search\n") + query;
        // The readers capture copies of the query, group and order, so later pages of one grid
        // read the same view even after the state changes.
        reader = [db, query](int offset) { return readSeriesSearch(db, query, offset); };
    } else if (m_selectedKey == kFavorites || m_selectedKey == kRecent) {
        const bool recent = m_selectedKey == kRecent;
        identity = m_selectedKey;
        reader = [db, recent](int offset) { return readMarkedSeries(db, recent, offset); };
    } else {
        const std::optional<QString> group =
            m_selectedKey == kAll ? std::nullopt : std::optional<QString>(m_selectedKey);
        const SeriesOrder order = m_order;
        identity =
            QStringLiteral("list\n") + m_selectedKey + QLatin1Char('\n') + orderFragment(order);
        reader = [db, group, order](int offset) {
            return readSeriesPage(db, group, order, offset);
        };
    }
    // The reload counter makes the identity new even when nothing else changed, which forces the
    // grid to be read again from the start.
    identity += QLatin1Char('\n') + QString::number(m_reloadCounter);
    m_grid.show(identity, std::move(reader));
    emit paneChanged();
}

void SeriesBrowserController::setSearchText(const QString& text) {
    // The query only changes later, when the debounce applies the text.
    if (m_search.setText(text)) emit searchTextChanged();
}

void SeriesBrowserController::applySearchNow() {
    if (!alive()) {
        m_search.cancel();
        return;
    }
    // The grid is rebuilt only when apply() reports a changed query.
    if (m_search.apply()) rebuild();
}

QString SeriesBrowserController::emptyText() const {
    // While searching, no empty-state text is given.
    if (!searchQuery().trimmed().isEmpty()) return {};
    if (m_selectedKey == kFavorites)
        return QStringLiteral("No favorites yet.\nLong-press a series to add.");
    if (m_selectedKey == kRecent) return QStringLiteral("No recently viewed series");
    return QStringLiteral("No series found");
}

QCoro::Task<void> SeriesBrowserController::selectGroup(QString key) {
    if (!alive()) co_return;
    QPointer<SeriesBrowserController> self(this);
    // Pseudo-groups skip the parental gate. Every real category is reported to the gate, but only
    // adult-looking names must pass it.
    if (!GroupListModel::isPseudoKey(key)) {
        ParentalGate& gate = m_container->service<ParentalGate>();
        gate.leavingCategory(key);
        if (isAdultGroupName(key)) {
            const bool granted = co_await gate.require(key);
            // On refusal the previous category stays selected.
            if (!granted || !self || !self->alive()) co_return;
        }
    }
    m_selectedKey = key;
    rebuild();
}

QCoro::Task<void> SeriesBrowserController::openSeriesDetail(int row) {
    const ChannelItem* picked = m_entries->at(row);
    if (!picked || !alive()) co_return;
    QPointer<SeriesBrowserController> self(this);
    // The card is turned back into a series, so its category can be checked against the gate.
    const SeriesItem series = seriesFromCard(*picked);
    if (series.groupName && isAdultGroupName(*series.groupName)) {
        ParentalGate& gate = m_container->service<ParentalGate>();
        const bool granted = co_await gate.require(*series.groupName);
        if (!granted || !self || !self->alive()) co_return;
    }
    Navigator* navigator = m_container->navigator();
    if (!navigator) co_return;
    Route route = Route::contentDetail(series);
    // The push finishes only when the detail page closes.
    co_await navigator->push(std::move(route));
    // Back on this screen: a star set or cleared on the detail page shows in Favorites.
    if (self && self->alive() && m_selectedKey == kFavorites) {
        ++m_reloadCounter;
        rebuild();
    }
}

QCoro::Task<void> SeriesBrowserController::favorite(int row) {
    const ChannelItem* picked = m_entries->at(row);
    if (!picked || !alive()) co_return;
    QPointer<SeriesBrowserController> self(this);
    // The container is held separately so the views can be invalidated and the notice shown even
    // if this controller is destroyed during the await.
    QPointer<AppContainer> container = m_container;
    const QString id = picked->id;  // the series id
    try {
        co_await container->service<LocalDatabaseService>().setFavorite(id, true);
    } catch (const std::exception& e) {
        qWarning().noquote() << "Could not add a favorite:" << e.what();
        co_return;
    }
    if (!container) co_return;
    // Entry views are invalidated even while this screen is hidden.
    container->invalidateEntryViews();
    if (!self || !self->alive()) co_return;
    // The grid reloads only when it shows Favorites without a search, since only that view
    // changes.
    if (m_selectedKey == kFavorites && searchQuery().trimmed().isEmpty()) {
        ++m_reloadCounter;
        rebuild();
    }
    // The notice appears even if this controller is gone or hidden.
    if (Notices* notices = container->notices())
        notices->show(QStringLiteral("Added to favorites"));
}

void SeriesBrowserController::chooseSort(int index) {
    // An index outside the table is ignored. Indexes match sortLabels, for example 1 selects
    // titleAsc.
    if (index < 0 || index >= int(std::size(kSortChoices))) return;
    m_order = kSortChoices[index].order;
    rebuild();
}

QString SeriesBrowserController::sortLabel() const {
    for (const SortChoice& c : kSortChoices)
        if (c.order == m_order) return QString::fromUtf8(c.label);
    // "Sort" is shown if the current order is not in the table.
    return QStringLiteral("Sort");
}

QStringList SeriesBrowserController::sortLabels() {
    QStringList labels;
    for (const SortChoice& c : kSortChoices) labels << QString::fromUtf8(c.label);
    return labels;
}

QString SeriesBrowserController::selectionTitle() const {
    if (m_selectedKey == kRecent) return QStringLiteral("Recently Viewed");
    if (m_selectedKey == kFavorites) return QStringLiteral("Favorites");
    if (m_selectedKey == kAll)
        return m_total ? QStringLiteral("All(%1)").arg(*m_total) : QStringLiteral("All");
    // Before the categories load there is no count to show, so the plain key is returned.
    if (!m_groupsLoaded) return m_selectedKey;
    return QStringLiteral("%1(%2)").arg(m_selectedKey).arg(m_groups->countOf(m_selectedKey));
}

qreal SeriesBrowserController::sidebarOffset(qreal maxExtent) const {
    return m_groups->sidebarOffset(m_selectedKey, maxExtent);
}

QCoro::Task<void> SeriesBrowserController::openGroupReorder() {
    if (!alive()) co_return;
    QPointer<SeriesBrowserController> self(this);
    QString unit = QStringLiteral("series");
    const bool stored =
        co_await reorderCategories(m_container, kSection, m_groups->groups(), std::move(unit));
    // The sidebar is reread only when the reorder screen stored a new order.
    if (!stored || !self || !self->alive()) co_return;
    co_await loadGroups();
}

void SeriesBrowserController::refreshFinished() {
    // A refresh before start is ignored, because start reads everything fresh.
    if (!alive() || !m_started) return;
    ++m_reloadCounter;
    // Categories and total load in the background while the grid rebuilds at once.
    loadGroups();
    loadTotal();
    rebuild();
}

}  // namespace stellacast
