/*
 * Regroups a ChannelPageModel's flat entries into rows of m_columns tiles, building each row's
 * tile maps on demand in data() instead of storing them. m_rows is the only stored state. It
 * follows the source's signals: appends widen the last short row and insert new rows, and data
 * changes map to the rows holding them. Removals, moves, layout changes and resets, as well as a
 * new source or column count, recompute m_rows from the source count through a full reset.
 */
#include "presentation/screens/browse/poster_rows_model.h"

#include <algorithm>

namespace stellacast {

PosterRowsModel::PosterRowsModel(QObject* parent) : QAbstractListModel(parent) {}

int PosterRowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

QVariant PosterRowsModel::data(const QModelIndex& index, int role) const {
    if (role != TilesRole || !m_source || index.parent().isValid() || index.row() < 0 ||
        index.row() >= m_rows)
        return {};
    // Example: with 4 columns, row 2 covers entries 8 to 11, or only 8 and 9 when the source holds
    // 10 entries.
    const int first = index.row() * m_columns;
    const int end = std::min(first + m_columns, m_source->rowCount());
    QVariantList tiles;
    tiles.reserve(end - first);
    for (int entry = first; entry < end; ++entry) {
        const QModelIndex at = m_source->index(entry);
        // The entry's flat index travels with the tile so the view can act on the source entry
        // directly.
        tiles.append(QVariantMap{{"index", entry},
                                 {"name", at.data(ChannelPageModel::NameRole)},
                                 {"logoUrl", at.data(ChannelPageModel::LogoRole)},
                                 {"progress", at.data(ChannelPageModel::ProgressRole)}});
    }
    return tiles;
}

QHash<int, QByteArray> PosterRowsModel::roleNames() const {
    return {{TilesRole, "tiles"}};
}

int PosterRowsModel::nearestEntry(int entry) const {
    const int count = m_source ? m_source->rowCount() : 0;
    // With no source or no entries, count-1 is -1 and the max turns it into 0. Otherwise the entry
    // is clamped to 0..count-1.
    return std::max(0, std::min(entry, count - 1));
}

int PosterRowsModel::entryBelow(int entry) const {
    // Example with 4 columns and 10 entries (3 rows): entry 5 goes to 9, entry 6 goes to 10 and is
    // clamped to 9, and entry 9 on the last row stays 9.
    if (entry / m_columns >= m_rows - 1) return nearestEntry(entry);
    return nearestEntry(entry + m_columns);
}

void PosterRowsModel::setSource(ChannelPageModel* source) {
    if (source == m_source) return;
    // Drops every connection from the old source to this object, including the lambda below.
    if (m_source) disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (m_source) {
        connect(m_source, &QAbstractItemModel::modelReset, this, &PosterRowsModel::startOver);
        connect(m_source, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex&, int first, int last) { entriesAppended(first, last); });
        connect(m_source, &QAbstractItemModel::dataChanged, this, &PosterRowsModel::entriesChanged);
        // The entries only ever grow at their end; anything else starts the rows over.
        connect(m_source, &QAbstractItemModel::rowsRemoved, this, &PosterRowsModel::startOver);
        connect(m_source, &QAbstractItemModel::rowsMoved, this, &PosterRowsModel::startOver);
        connect(m_source, &QAbstractItemModel::layoutChanged, this, &PosterRowsModel::startOver);
    }
    startOver();
    emit sourceChanged();
}

void PosterRowsModel::setColumns(int columns) {
    // Zero or negative widths become 1, so rowsFor and the row divisions never divide by zero.
    columns = std::max(1, columns);
    if (columns == m_columns) return;
    m_columns = columns;
    startOver();
    emit columnsChanged();
}

void PosterRowsModel::startOver() {
    beginResetModel();
    // A null source leaves zero rows.
    m_rows = m_source ? rowsFor(m_source->rowCount()) : 0;
    endResetModel();
}

void PosterRowsModel::entriesAppended(int first, int last) {
    // The last row, if it was short, gains tiles; whole rows beyond it are new.
    if (first % m_columns != 0 && first / m_columns < m_rows)
        emit dataChanged(index(first / m_columns), index(first / m_columns), {TilesRole});
    const int rows = rowsFor(last + 1);
    if (rows > m_rows) {
        beginInsertRows({}, m_rows, rows - 1);
        m_rows = rows;
        endInsertRows();
    }
}

void PosterRowsModel::entriesChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight) {
    const int first = topLeft.row() / m_columns;
    // Clamped so no dataChanged reaches past the rows the view knows.
    const int last = std::min(bottomRight.row() / m_columns, m_rows - 1);
    if (first <= last) emit dataChanged(index(first), index(last), {TilesRole});
}

}  // namespace stellacast
