#include "presentation/screens/browse/channel_page_model.h"

#include <QPointer>
#include <QDebug>

namespace stellacast {

ChannelPageModel::ChannelPageModel(QObject* parent) : QAbstractListModel(parent) {}

int ChannelPageModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant ChannelPageModel::data(const QModelIndex& index, int role) const {
    const ChannelItem* item = at(index.row());
    if (!item || index.parent().isValid()) return {};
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
    return row >= 0 && row < m_entries.size() ? &m_entries[row] : nullptr;
}

int ChannelPageModel::indexOf(const QString& id) const {
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].id == id) return i;
    return -1;
}

void ChannelPageModel::setProgress(const QString& id, double fraction) {
    m_progress.insert(id, fraction);
    const int row = indexOf(id);
    if (row >= 0) emit dataChanged(index(row), index(row), {ProgressRole});
}

void ChannelPageModel::reset(PageReader reader) {
    m_reader = std::move(reader);
    reload();
}

void ChannelPageModel::reload() {
    ++m_generation;  // a page still being read belongs to the old list
    beginResetModel();
    m_entries.clear();
    m_progress.clear();
    endResetModel();
    m_loading = false;
    m_hasMore = true;
    m_started = false;
    emit countChanged();
    emit loadingChanged();
    loadMore();
}

QCoro::Task<void> ChannelPageModel::loadMore() {
    if (m_loading || !m_hasMore || !m_reader) co_return;
    QPointer<ChannelPageModel> self(this);
    const quint64 generation = m_generation;
    const int offset = int(m_entries.size());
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
    m_hasMore = page.size() == kPageSize;
    if (!page.isEmpty()) {
        beginInsertRows({}, int(m_entries.size()), int(m_entries.size() + page.size()) - 1);
        m_entries.append(page);
        endInsertRows();
        emit countChanged();
    }
    emit loadingChanged();
    emit pageLoaded(first);
}

}  // namespace stellacast
