/*
 * The controller for one browse section keeps the category, the selected sidebar key, the sort
 * orders and the search text, and rebuild() turns them into the pane to show, with a page reader
 * over LocalDatabaseService. The channel list and the poster grid page through m_entries. The
 * search, favorites and recent panes go through m_pane over m_paneEntries and arrive as one page.
 * After each co_await, the coroutines check a QPointer to themselves and alive(), plus the list
 * identity or the group generation where the list may have started over, so a late result is
 * dropped. init() must run first: refreshFinished() does nothing until it has.
 */
#include "presentation/screens/browse/content_browser_controller.h"

#include <QDebug>
#include <algorithm>

#include "data/services/app_preferences_service.h"
#include "data/services/local_database_service.h"
#include "data/services/parental_control_service.h"
#include "presentation/screens/browse/category_reorder.h"
#include "presentation/screens/browse/entry_actions.h"
#include "presentation/screens/browse/parental_gate.h"
#include "presentation/screens/preview/live_preview_controller.h"
#include "presentation/services/navigator.h"
#include "presentation/services/notices.h"
#include "presentation/services/route.h"

namespace stellacast {

namespace {

// Pseudo keys of the sidebar, compared with m_selectedKey; any other key is taken as a group name.
const QString kAll = QStringLiteral("all");
const QString kRecent = QStringLiteral("recent");
const QString kFavorites = QStringLiteral("favorites");

// One entry of the sort menu: its shown text and the channel order it selects.
struct SortChoice {
    const char* label;
    ChannelOrder order;
};
// The poster grid's sort menu, in menu order.
constexpr SortChoice kSortChoices[] = {
    {"Default (Playlist Order)", ChannelOrder::playlistDefault},
    {"Name (A → Z)", ChannelOrder::nameAscPlain},
    {"Name (Z → A)", ChannelOrder::nameDesc},
    {"Recently added", ChannelOrder::recentlyAdded},
};

// The favorites or the recently viewed entries of one section, in the order the store gives
// them; a single page.
QCoro::Task<QList<ChannelItem>> readMarkedEntries(LocalDatabaseService* db,
                                                  ContentCategory category, bool recent,
                                                  int offset) {
    // The whole list comes back as the first page. If it holds exactly kPageSize entries, the
    // model asks for offset 60 as well, and this empty page ends the paging.
    if (offset > 0) co_return {};
    QStringList ids;
    if (recent)
        ids = co_await db->getRecentlyWatchedChannelIds();
    else
        ids = co_await db->getFavoriteIds();
    // The id lists span every section, so only entries of this section's category are kept, in the
    // order getChannelsByIds returns them.
    const QList<ChannelItem> items = co_await db->getChannelsByIds(ids);
    QList<ChannelItem> kept;
    for (const ChannelItem& item : items)
        if (item.category == category) kept.append(item);
    co_return kept;
}

QCoro::Task<QList<ChannelItem>> readSearch(LocalDatabaseService* db, QString query,
                                           ContentCategory category, int offset) {
    // One page only, as in readMarkedEntries: any later offset gets an empty list.
    if (offset > 0) co_return {};
    co_return co_await db->searchChannels(std::move(query), category);
}

}  // namespace

// m_pane is built over m_paneEntries, which works because m_paneEntries is declared before m_pane
// and so is already set.
ContentBrowserController::ContentBrowserController(QObject* parent)
    : QObject(parent),
      m_groups(new GroupListModel(this)),
      m_entries(new ChannelPageModel(this)),
      m_paneEntries(new ChannelPageModel(this)),
      m_pane(m_paneEntries) {
    connect(&m_search, &SearchDebounce::due, this, &ContentBrowserController::applySearchNow);
    connect(m_entries, &ChannelPageModel::pageLoaded, this, [this](bool first) {
        // The selection is restored once per list: only on the first page of a live list with
        // nothing selected. rebuild() clears m_restoreDone whenever the list starts over.
        if (first && isLive() && m_selectedId.isEmpty() && !m_restoreDone) {
            m_restoreDone = true;
            restoreSelection();
        }
        if (m_category == ContentCategory::movie) {
            // Progress bars for the page that just arrived.
            QStringList ids;
            const auto& all = m_entries->entries();
            // Takes the last kPageSize held entries. With a list of 60 plus a last page of 25,
            // size is 85 and from is 25, so rows 25 to 84 are read, part of the first page again.
            // With under 60 rows, the max clamps from to 0.
            const int from = int(std::max<qsizetype>(0, all.size() - ChannelPageModel::kPageSize));
            for (int i = from; i < all.size(); ++i) ids << all[i].id;
            loadProgress(ids);
        }
    });
    // A page matters to the selection only when it brings (or drops) the selected row: telling
    // the screen after every page would rebuild the preview pane each time.
    connect(m_entries, &ChannelPageModel::countChanged, this, [this] {
        // countChanged comes with every appended page and every reset, so the selected row is
        // worked out again each time.
        const int row = selectedRow();
        if (row == m_selectedRowSeen) return;
        m_selectedRowSeen = row;
        // Keeps the selected row's page in memory so the selection stays findable; -1 unpins.
        m_entries->pin(row);
        emit selectionChanged();
    });
    connect(&m_pane, &KeyedPages::errorChanged, this, &ContentBrowserController::paneErrorChanged);
    connect(&m_refreshes, &RefreshFollower::refreshSucceeded, this,
            &ContentBrowserController::refreshFinished);
}

ContentBrowserController::~ContentBrowserController() = default;

void ContentBrowserController::setContainer(AppContainer* container) {
    if (container == m_container) return;
    // Drops every connection from the old container to this controller before the new one is
    // wired.
    if (m_container) disconnect(m_container, nullptr, this, nullptr);
    m_container = container;
    if (m_container)
        connect(m_container, &AppContainer::playlistLoadingChanged, this,
                &ContentBrowserController::stillLoadingChanged);
    m_refreshes.setContainer(m_container);
    emit containerChanged();
}

QString ContentBrowserController::categoryName() const {
    return enumName(m_category);
}

void ContentBrowserController::setCategoryName(const QString& name) {
    // An unknown name falls back to live. containerChanged is emitted because title, isLive and
    // category all notify on it.
    const auto category = enumFromName(name, ContentCategory::live);
    if (category == m_category) return;
    m_category = category;
    emit containerChanged();
}

void ContentBrowserController::setShown(bool shown) {
    if (shown == m_shown) return;
    m_shown = shown;
    // A hidden screen drops its pending debounced search, so no rebuild happens while it is off
    // screen.
    if (!m_shown) m_search.cancel();
    emit shownChanged();
}

QString ContentBrowserController::title() const {
    switch (m_category) {
        case ContentCategory::movie:
            return QStringLiteral("Movies");
        case ContentCategory::series:
            return QStringLiteral("Series");
        default:
            return QStringLiteral("Live");
    }
}

bool ContentBrowserController::stillLoading() const {
    return m_container && !m_container->playlistLoading().isEmpty();
}

QCoro::Task<void> ContentBrowserController::init() {
    // m_started is set before the first await, so a second start() during loading returns at once.
    if (m_started || !alive()) co_return;
    m_started = true;
    auto& prefs = m_container->service<AppPreferencesService>();
    m_sortOrder = prefs.contentSortOrder();
    m_groupOrder = groupOrderFor(m_sortOrder);
    m_channelOrder = channelOrderFor(m_sortOrder);
    if (isLive()) {
        // An adult group is never restored, so entering the screen never asks for the PIN.
        const auto last = prefs.lastSelectedGroup(QStringLiteral("live"));
        // A missing or empty stored group leaves the key at "all".
        if (last && !last->isEmpty() && !isAdultGroupName(*last)) m_selectedKey = *last;
    }
    rebuild();
    co_await loadGroups();
}

QCoro::Task<void> ContentBrowserController::loadGroups() {
    if (!alive()) co_return;
    QPointer<ContentBrowserController> self(this);
    // Each call takes a new generation. An older call that resumes after a newer one has started
    // sees the mismatch below and drops its groups.
    const quint64 generation = ++m_groupGeneration;
    LocalDatabaseService& db = m_container->service<LocalDatabaseService>();
    auto& prefs = m_container->service<AppPreferencesService>();
    QList<GroupCount> groups;
    int total = 0;
    try {
        groups = co_await db.getGroups(m_category, m_groupOrder);
        // Checked between the two reads so a closed screen does not start the count query.
        if (!self || !self->alive()) co_return;
        total = co_await db.countChannels(m_category);
    } catch (const std::exception& e) {
        // On failure the lists stay empty, and the code goes on: the sidebar gets no groups, a
        // total of 0, and groupsLoaded still set.
        qWarning().noquote() << "Could not read the groups of a section:" << e.what();
    }
    if (!self || !self->alive() || generation != m_groupGeneration) co_return;
    const QString section = categoryName();
    // The custom order is applied before hidden groups are removed. total comes from countChannels
    // over the whole section and is not reduced by hidden groups.
    if (m_sortOrder == ContentSortOrder::custom)
        groups =
            AppPreferencesService::applyCustomGroupOrder(groups, prefs.customGroupOrder(section));
    const QStringList hidden = prefs.hiddenGroups(section);
    groups.removeIf([&](const GroupCount& g) { return hidden.contains(g.name); });
    m_groupsLoaded = true;  // set first: views react to the new rows knowing they are real
    m_groups->setGroups(std::move(groups), total);
    emit groupsChanged();
    emit paneChanged();  // the movie header's count comes from the groups
}

ContentBrowserController::Pane ContentBrowserController::pane() const {
    // A non-blank search wins over any key. For example, with Favorites selected and the query
    // "news", the pane is Search. Favorites and Recent come next, and otherwise the category
    // decides.
    if (!searchQuery().trimmed().isEmpty()) return Pane::Search;
    if (m_selectedKey == kFavorites) return Pane::Favorites;
    if (m_selectedKey == kRecent) return Pane::Recent;
    return isLive() ? Pane::Channels : Pane::Posters;
}

std::optional<QString> ContentBrowserController::listGroup() const {
    // "all" means no group filter for getChannelsPaged.
    if (m_selectedKey == kAll) return std::nullopt;
    return m_selectedKey;
}

// Makes the pane the current state asks for. The channel list and the poster grid start over
// whenever their identity (selected key, order, reload counter) changes; the other panes
// whenever what they show changes.
void ContentBrowserController::rebuild() {
    if (!m_container) return;
    LocalDatabaseService* db = &m_container->service<LocalDatabaseService>();
    const ContentCategory category = m_category;
    const Pane current = pane();
    if (current == Pane::Channels || current == Pane::Posters) {
        // For example, key "Sports" with reload counter 2 gives "Sports-<order fragment>-2". A new
        // key, sort choice or refresh changes the identity, which clears the selection and
        // restarts the model.
        const QString identity = m_selectedKey + QLatin1Char('-') + orderFragment(m_channelOrder) +
                                 QLatin1Char('-') + QString::number(m_reloadCounter);
        if (identity != m_listIdentity) {
            m_listIdentity = identity;
            m_selectedId.clear();
            m_selectedRowSeen = -1;
            m_restoreDone = false;
            ++m_previewKey;
            const std::optional<QString> group = listGroup();
            const ChannelOrder order = m_channelOrder;
            // The reader captures the key, order and category by value, so later changes to the
            // controller do not alter a list already being paged.
            m_entries->reset([db, category, group, order](int offset) {
                return db->getChannelsPaged(category, group, offset, order);
            });
            emit selectionChanged();
        }
        m_pane.forget();
    } else {
        QString identity;
        ChannelPageModel::PageReader reader;
        if (current == Pane::Search) {
            const QString query = searchQuery().trimmed();
            // Built from the trimmed query, so "news" and "news " name the same pane. Unlike the
            // marked panes, it has no reload counter.
            identity = QStringLiteral("search-") + query;
            reader = [db, query, category](int offset) {
                return readSearch(db, query, category, offset);
            };
        } else {
            const bool recent = current == Pane::Recent;
            // The reload counter is part of the identity, so a finished refresh reads favorites
            // and recent again.
            identity = m_selectedKey + QLatin1Char('-') + QString::number(m_reloadCounter);
            reader = [db, category, recent](int offset) {
                return readMarkedEntries(db, category, recent, offset);
            };
        }
        m_pane.show(identity, std::move(reader));
        // The channel list is created afresh when it is shown again.
        m_listIdentity.clear();
    }
    emit paneChanged();
}

void ContentBrowserController::setSearchText(const QString& text) {
    // searchTextChanged is emitted only when setText reports a change.
    if (m_search.setText(text)) emit searchTextChanged();
}

void ContentBrowserController::applySearchNow() {
    if (!alive()) {
        m_search.cancel();
        return;
    }
    // Rebuilds only when apply() reports that the query moved on.
    if (m_search.apply()) rebuild();
}

QCoro::Task<void> ContentBrowserController::selectGroup(QString key) {
    if (!alive()) co_return;
    QPointer<ContentBrowserController> self(this);
    ParentalGate& gate = m_container->service<ParentalGate>();
    // Called for every choice, adult or not, before any PIN prompt.
    gate.leavingCategory(key);
    // Pseudo keys are never gated, whatever their text.
    const bool adult = !GroupListModel::isPseudoKey(key) && isAdultGroupName(key);
    if (adult) {
        const bool granted = co_await gate.require(key);
        // A denied PIN, or a screen closed during the prompt, leaves the previous selection and
        // pane in place.
        if (!granted || !self || !self->alive()) co_return;
    }
    m_selectedKey = key;
    rebuild();
    // Adult groups are never remembered, matching init(), which would not restore them.
    if (isLive() && !adult) {
        try {
            m_container->service<AppPreferencesService>().setLastSelectedGroup(
                QStringLiteral("live"), key);
        } catch (const std::exception& e) {
            qWarning().noquote() << "Could not remember the selected group:" << e.what();
        }
    }
}

QCoro::Task<void> ContentBrowserController::restoreSelection() {
    if (!alive()) co_return;
    QPointer<ContentBrowserController> self(this);
    // Captured so a list that starts over during the database read makes this restore give up.
    const QString identity = m_listIdentity;
    const auto stored =
        m_container->service<AppPreferencesService>().lastSelectedChannelId(categoryName());
    std::optional<ChannelItem> candidate;
    if (stored && !stored->isEmpty()) {
        const int row = m_entries->indexOf(*stored);
        if (row >= 0) {
            // indexOf found it among the held entries, so at() is not null here.
            candidate = *m_entries->at(row);
        } else {
            try {
                LocalDatabaseService& db = m_container->service<LocalDatabaseService>();
                candidate = co_await db.getChannelById(*stored);
            } catch (const std::exception& e) {
                qWarning().noquote() << "Could not read the last selected entry:" << e.what();
            }
            if (!self || !self->alive() || identity != m_listIdentity) co_return;
        }
    }
    const std::optional<QString> group = listGroup();
    // An entry stored from another group is dropped. Under "all", group is nullopt and any entry
    // is kept.
    if (candidate && group && candidate->groupName != group) candidate.reset();
    // Otherwise the first row is used, if the list has any.
    if (!candidate && m_entries->rowCount() > 0) candidate = *m_entries->at(0);
    // An adult entry is never selected on its own, so restoring never asks for the PIN.
    if (!candidate || isAdultGroupName(candidate->groupName)) co_return;
    if (!m_selectedId.isEmpty()) co_return;  // the user chose meanwhile
    setSelection(&*candidate);
}

void ContentBrowserController::setSelection(const ChannelItem* item) {
    // A null item clears the selection. previewKey changes on every call, even when the same id is
    // set again.
    m_selectedId = item ? item->id : QString();
    ++m_previewKey;
    m_selectedRowSeen = selectedRow();
    m_entries->pin(m_selectedRowSeen);  // the preview and the restored focus keep their row
    emit selectionChanged();
}

int ContentBrowserController::selectedRow() const {
    if (m_selectedId.isEmpty()) return -1;
    // Pages are only appended, so the row last seen stays right until the list starts over.
    const ChannelItem* seen = m_entries->at(m_selectedRowSeen);
    if (seen && seen->id == m_selectedId) return m_selectedRowSeen;
    // Falls back to a search of the held entries; the pinned page keeps the selected one among
    // them.
    return m_entries->indexOf(m_selectedId);
}

QString ContentBrowserController::selectedEntryName() const {
    const ChannelItem* item = m_entries->at(selectedRow());
    return item ? item->name : QString();
}

QVariantMap ContentBrowserController::selectedEntry() const {
    const ChannelItem* item = m_entries->at(selectedRow());
    return item ? toVariantMap(item->toJson()) : QVariantMap();
}

LivePreviewController* ContentBrowserController::preview() const {
    return m_preview;
}

void ContentBrowserController::setPreview(LivePreviewController* preview) {
    m_preview = preview;
}

QCoro::Task<void> ContentBrowserController::activate(int row) {
    // A row out of range, or on a page not held, does nothing.
    const ChannelItem* picked = m_entries->at(row);
    if (!picked || !alive()) co_return;
    QPointer<ContentBrowserController> self(this);
    // Copied before any await, since the pointer from at() points into the model's held pages.
    const ChannelItem item = *picked;
    const QString identity = m_listIdentity;
    if (!isLive()) {
        // Movies and series open their detail screen with the held entries as the surrounding
        // list.
        co_await openContentDetail(m_container, item, m_entries->entries());
        co_return;
    }
    if (isAdultGroupName(item.groupName)) {
        ParentalGate& gate = m_container->service<ParentalGate>();
        const bool granted = co_await gate.require(item.groupName);
        // The list must not have started over during the PIN prompt, or the choice is dropped.
        if (!granted || !self || !self->alive() || identity != m_listIdentity) co_return;
    }
    if (item.id == m_selectedId) {
        // A second choice of the selected channel goes full screen, keeping the preview's
        // running stream; without a preview pane the player opens.
        emit fullscreenRequested();
        if (m_preview && m_preview->channel().id == item.id) {
            m_preview->expandToFullscreen();
            co_return;
        }
        co_await playChannel(m_container, item, m_entries->entries());
        co_return;
    }
    // A first choice only selects and remembers the entry; a second one plays it.
    setSelection(&item);
    try {
        m_container->service<AppPreferencesService>().setLastSelectedChannelId(categoryName(),
                                                                               item.id);
    } catch (const std::exception& e) {
        qWarning().noquote() << "Could not remember the selected entry:" << e.what();
    }
}

QCoro::Task<void> ContentBrowserController::activatePane(int row) {
    const ChannelItem* picked = m_paneEntries->at(row);
    if (!picked || !alive()) co_return;
    const ChannelItem item = *picked;
    const QList<ChannelItem> list = m_paneEntries->entries();
    // The entry's own category decides, since a search or favorites row carries its section with
    // it.
    if (item.category == ContentCategory::live)
        co_await playChannel(m_container, item, list);
    else
        co_await openContentDetail(m_container, item, list);
}

QCoro::Task<void> ContentBrowserController::favorite(int row) {
    const ChannelItem* picked = m_entries->at(row);
    if (!picked || !alive()) co_return;
    QPointer<ContentBrowserController> self(this);
    const QString id = picked->id;
    // Held on its own so the views are still invalidated when this controller is hidden or gone
    // after the write. Only the notice needs the controller alive.
    QPointer<AppContainer> container = m_container;
    try {
        co_await container->service<LocalDatabaseService>().setFavorite(id, true);
    } catch (const std::exception& e) {
        qWarning().noquote() << "Could not add a favorite:" << e.what();
        co_return;
    }
    if (!container) co_return;
    container->invalidateEntryViews();
    if (!self || !self->alive()) co_return;
    if (Notices* notices = container->notices())
        notices->show(QStringLiteral("Added to favorites"));
}

// Reads one id at a time. The first failure stops the rest, and ids without progress leave their
// tiles with none.
QCoro::Task<void> ContentBrowserController::loadProgress(QStringList ids) {
    if (!alive()) co_return;
    QPointer<ContentBrowserController> self(this);
    LocalDatabaseService& db = m_container->service<LocalDatabaseService>();
    for (const QString& id : ids) {
        std::optional<double> fraction;
        try {
            fraction = co_await db.getWatchProgressFraction(id);
        } catch (const std::exception&) {
            co_return;
        }
        if (!self) co_return;
        if (fraction) m_entries->setProgress(id, *fraction);
    }
}

void ContentBrowserController::chooseSort(int index) {
    // An out-of-range index is ignored. Only the channel order changes: groups keep their order,
    // and the new order fragment restarts the list in rebuild().
    if (index < 0 || index >= int(std::size(kSortChoices))) return;
    m_channelOrder = kSortChoices[index].order;
    rebuild();
}

QString ContentBrowserController::sortLabel() const {
    // Matched by order fragment. An order not on the menu, such as one from the stored preference,
    // shows "Sort".
    for (const SortChoice& c : kSortChoices)
        if (orderFragment(c.order) == orderFragment(m_channelOrder))
            return QString::fromUtf8(c.label);
    return QStringLiteral("Sort");
}

QStringList ContentBrowserController::sortLabels() {
    QStringList labels;
    for (const SortChoice& c : kSortChoices) labels << QString::fromUtf8(c.label);
    return labels;
}

QString ContentBrowserController::groupTitle() const {
    if (m_selectedKey == kAll) return QStringLiteral("All");
    if (m_selectedKey == kRecent) return QStringLiteral("Recently Viewed");
    if (m_selectedKey == kFavorites) return QStringLiteral("Favorites");
    return m_selectedKey;
}

int ContentBrowserController::groupCount() const {
    // "all" uses the section total from loadGroups; other keys ask the group model.
    if (m_selectedKey == kAll) return m_groups->totalCount();
    return m_groups->countOf(m_selectedKey);
}

qreal ContentBrowserController::sidebarOffset(qreal maxExtent) const {
    return m_groups->sidebarOffset(m_selectedKey, maxExtent);
}

QCoro::Task<void> ContentBrowserController::openGroupReorder() {
    if (!alive()) co_return;
    QPointer<ContentBrowserController> self(this);
    QString section = categoryName();
    QString unit = title();
    const bool stored = co_await reorderCategories(m_container, std::move(section),
                                                   m_groups->groups(), std::move(unit));
    // A cancelled reorder, or a screen closed meanwhile, changes nothing.
    if (!stored || !self || !self->alive()) co_return;
    m_sortOrder = ContentSortOrder::custom;
    m_groupOrder = groupOrderFor(m_sortOrder);
    m_channelOrder = channelOrderFor(m_sortOrder);
    rebuild();
    co_await loadGroups();
}

void ContentBrowserController::refreshFinished() {
    // Ignored before init(). The counter bump changes the identity of the list and of the marked
    // panes, so both are read again. loadGroups runs unawaited, and its generation guards against
    // overlap.
    if (!alive() || !m_started) return;
    ++m_reloadCounter;
    loadGroups();
    rebuild();
}

}  // namespace stellacast
