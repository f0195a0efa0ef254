#pragma once

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QPointer>

#include "presentation/screens/browse/channel_page_model.h"

namespace stellacast {

// A poster grid's entries as rows of `columns` tiles, for a list view of rows: the view can
// keep a row it scrolls past and give it the entries of the row it scrolls to, where a grid
// view makes every tile it reaches anew. Each row holds its tiles in order, each a map of the
// entry's index, name, logoUrl and progress; the last row may hold fewer. Follows the entries
// as they grow a page at a time, change or start over.
class PosterRowsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ChannelPageModel* source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(int columns READ columns WRITE setColumns NOTIFY columnsChanged)
public:
    enum Role { TilesRole = Qt::UserRole + 1 };

    explicit PosterRowsModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Where the keys go from a tile (entry indexes): the nearest entry that exists, and the tile
    // below, which is the last entry when the row below is shorter and the same one on the last
    // row.
    Q_INVOKABLE int nearestEntry(int entry) const;
    Q_INVOKABLE int entryBelow(int entry) const;

    ChannelPageModel* source() const { return m_source; }
    void setSource(ChannelPageModel* source);
    int columns() const { return m_columns; }
    void setColumns(int columns);

signals:
    void sourceChanged();
    void columnsChanged();

private:
    int rowsFor(int entries) const { return (entries + m_columns - 1) / m_columns; }
    void startOver();
    void entriesAppended(int first, int last);
    void entriesChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);

    QPointer<ChannelPageModel> m_source;
    int m_columns = 1;
    int m_rows = 0;
};

}  // namespace stellacast
