/*
 * A list model whose entries are read in pages of kPageSize through m_reader(offset). loadMore
 * appends pages at the end as the view nears it. releaseFarPages empties pages far from the rows
 * last drawn, and data() reads an empty page again on demand. m_count counts every row appended,
 * including those of emptied pages. m_generation rises on each reset, and any read that finishes
 * under an older generation is dropped.
 */
#include "presentation/screens/browse/channel_page_model.h"

#include <QPointer>
#include <QDebug>
#include <algorithm>

namespace stellacast {

ChannelPageModel::ChannelPageModel(QObject* parent) : QAbstractListModel(parent) {}

int ChannelPageModel::rowCount(const QModelIndex& parent) const {
    // Counts emptied rows too, so the view's length never shrinks when pages are let go.
    return parent.isValid() ? 0 : m_count;
}

QVariant ChannelPageModel::data(const QModelIndex& index, int role) const {
    if (index.parent().isValid() || index.row() < 0 || index.row() >= m_count) return {};
    const int page = index.row() / kPageSize;
    // Every drawn row moves m_shownPage, the centre releaseFarPages measures distances from.
    m_shownPage = page;
    const ChannelItem* item = at(index.row());
    if (!item) {
        // Its page was let go: blank (of the right types) until it has been read again.
        if (!m_rereading.contains(page)) const_cast<ChannelPageModel*>(this)->reread(page);
        switch (role) {
        // The position is known without the entry, so it still shows.
        case PositionRole: return index.row() + 1;
        case ProgressRole: return -1.0;
        case EntryRole: return QVariantMap();
        default: return QString();
        }
    }
    switch (role) {
    case IdRole: return item->id;
    case Qt::DisplayRole:
    case NameRole: return item->name;
    case LogoRole: return item->logoUrl.value_or(QString());
    case GroupRole: return item->groupName.value_or(QString());
    case PositionRole: return index.row() + 1;
    case StreamIdRole: return item->streamId.value_or(QString());
    case ProgressRole: return m_progress.value(item->id, -1.0);
    case EntryRole: return toVariantMap(item->toJson());
    default: return {};
    }
}

QHash<int, QByteArray> ChannelPageModel::roleNames() const {
    return {{IdRole, "entryId"},         {NameRole, "name"},
            {LogoRole, "logoUrl"},       {GroupRole, "groupName"},
            {PositionRole, "position"},  {StreamIdRole, "streamId"},
            {ProgressRole, "progress"}, {EntryRole, "entry"}};
}

const ChannelItem* ChannelPageModel::at(int row) const {
    if (row < 0 || row >= m_count) return nullptr;
    const QList<ChannelItem>& page = m_pages[row / kPageSize];
    const int inPage = row % kPageSize;
    // An emptied page has size zero, so every row in it gives null.
    return inPage < page.size() ? &page[inPage] : nullptr;
}

QList<ChannelItem> ChannelPageModel::entries() const {
    QList<ChannelItem> all;
    // Emptied pages add nothing, so the result can be shorter than m_count and its indices need
    // not match rows.
    for (const auto& page : m_pages) all.append(page);
    return all;
}

int ChannelPageModel::indexOf(const QString& id) const {
    // Only held pages are searched; an entry on an emptied page gives -1.
    for (int p = 0; p < m_pages.size(); ++p)
        for (int i = 0; i < m_pages[p].size(); ++i)
            if (m_pages[p][i].id == id) return p * kPageSize + i;
    return -1;
}

void ChannelPageModel::readAheadOf(int row) {
    // Every view starts on row 0, which the first page covers: reading on starts once it moves.
    if (row <= 0) return;
    m_readAheadOf = row;
    // Remembering the row lets loadMore keep reading on while that row is within kReadAhead of the
    // end.
    if (m_count - row <= kReadAhead) loadMore();
}

void ChannelPageModel::pin(int row) {
    // A negative row unpins; the pinned page is never emptied.
    m_pinnedPage = row < 0 ? -1 : row / kPageSize;
}

int ChannelPageModel::heldPages() const {
    return int(std::count_if(m_pages.begin(), m_pages.end(),
                             [](const QList<ChannelItem>& page) { return !page.isEmpty(); }));
}

// Lets go of the pages farthest from the rows on screen until kHeldPages are left; the pinned
// page and the last page (where the next one is appended) stay.
void ChannelPageModel::releaseFarPages() {
    int held = heldPages();
    const int last = int(m_pages.size()) - 1;
    // Distances go from the farthest inward on both sides of the shown page and stop at kHeldPages
    // / 2, so pages that near are never emptied, even when more than kHeldPages remain.
    for (int distance = int(m_pages.size()); held > kHeldPages && distance > kHeldPages / 2;
         --distance)
        for (int page : {m_shownPage - distance, m_shownPage + distance}) {
            if (page < 0 || page >= last || page == m_pinnedPage || m_pages[page].isEmpty())
                continue;
            m_pages[page] = {};
            // Emptying alone keeps the allocation; squeeze gives it back.
            m_pages[page].squeeze();
            --held;
        }
}

QCoro::Task<void> ChannelPageModel::reread(int page) {
    if (!m_reader) co_return;
    QPointer<ChannelPageModel> self(this);
    const quint64 generation = m_generation;
    m_rereading.insert(page);
    QList<ChannelItem> entries;
    try {
        auto read = m_reader(page * kPageSize);
        entries = co_await std::move(read);
    } catch (const std::exception& e) {
        qWarning().noquote() << "Could not read a page of entries again:" << e.what();
    }
    // A read from before a reset is dropped; reload has already cleared its m_rereading mark.
    if (!self || generation != m_generation) co_return;
    // The mark is cleared even when the read failed, so the next data() call for the page tries
    // again.
    m_rereading.remove(page);
    const int first = page * kPageSize;
    // Clamped to the counted rows: a read that brings more entries never adds rows, and a shorter
    // one leaves the rest blank.
    const int rows = std::min<int>(int(entries.size()), m_count - first);
    if (rows <= 0 || page >= m_pages.size()) co_return;
    entries.resize(rows);
    m_pages[page] = std::move(entries);
    emit dataChanged(index(first), index(first + rows - 1));
    // Reading a page raises the held count, so far pages may go again.
    releaseFarPages();
}

void ChannelPageModel::setProgress(const QString& id, double fraction) {
    // Kept by id, so progress for an entry on an emptied page shows once the page is read again.
    m_progress.insert(id, fraction);
    const int row = indexOf(id);
    // Held in memory only, so an id not present signals nothing.
    if (row >= 0) emit dataChanged(index(row), index(row), {ProgressRole});
}

void ChannelPageModel::reset(PageReader reader) {
    m_reader = std::move(reader);
    reload();
}

void ChannelPageModel::reload() {
    ++m_generation;  // a page still being read belongs to the old list
    beginResetModel();
    m_pages.clear();
    m_count = 0;
    m_pinnedPage = -1;
    // Chosen so that m_count - m_readAheadOf starts at kReadAhead + 1 with zero rows and only
    // grows as rows are added, so nothing reads ahead until readAheadOf moves it.
    m_readAheadOf = -kReadAhead - 1;
    m_shownPage = 0;
    m_rereading.clear();
    m_progress.clear();
    endResetModel();
    // Cleared after the reset so the loadMore below starts at once; an older read still running is
    // dropped by its generation.
    m_loading = false;
    m_hasMore = true;
    m_started = false;
    emit countChanged();
    emit loadingChanged();
    loadMore();
}

QCoro::Task<void> ChannelPageModel::loadMore() {
    // One read at a time; after a failure or a short page, paging waits for the next reset.
    if (m_loading || !m_hasMore || !m_reader) co_return;
    QPointer<ChannelPageModel> self(this);
    const quint64 generation = m_generation;
    // The next page begins right after every row counted so far.
    const int offset = m_count;
    m_loading = true;
    emit loadingChanged();
    QList<ChannelItem> page;
    bool ok = true;
    QString error;
    try {
        auto read = m_reader(offset);
        page = co_await std::move(read);
    } catch (const std::exception& e) {
        ok = false;
        error = QString::fromUtf8(e.what());
    }
    if (!self || generation != m_generation) co_return;
    // Lets pageLoaded listeners tell the first page after a reset from later ones.
    const bool first = !m_started;
    m_loading = false;
    m_started = true;
    if (!ok) {
        // Paging stops; "Retry" starts over.
        m_hasMore = false;
        qWarning().noquote() << "Could not read a page of entries:" << error;
        emit loadingChanged();
        emit failed(error);
        co_return;
    }
    // A page shorter than kPageSize, including an empty one, ends paging.
    m_hasMore = page.size() == kPageSize;
    if (!page.isEmpty()) {
        beginInsertRows({}, m_count, m_count + int(page.size()) - 1);
        m_count += int(page.size());
        m_pages.append(std::move(page));
        endInsertRows();
        releaseFarPages();
        emit countChanged();
    }
    emit loadingChanged();
    emit pageLoaded(first);
    // Checked again because listeners of the signals above may have deleted or reset the model;
    // the chain reads on while the remembered row is still within kReadAhead of the end.
    if (self && generation == m_generation && m_hasMore && m_count - m_readAheadOf <= kReadAhead)
        loadMore();
}

}  // namespace stellacast
