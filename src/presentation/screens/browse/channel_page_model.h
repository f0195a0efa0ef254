#pragma once

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QAbstractListModel>
#include <QHash>
#include <QSet>
#include <QList>
#include <functional>

#include "data/models/channel.h"

namespace stellacast {

// The entries of one browse list, read from the store a page at a time. Whoever owns the model
// gives it a page reader (offset -> up to one page); a page of exactly kPageSize entries means
// more may follow, any other count ends paging. reset() starts over with a new reader, and a
// page still being read for the old one is dropped when it arrives.
// Only the pages near the rows last shown (and the pinned row's page) stay in memory, so a list
// scrolled through 175,000 entries holds a few hundred; a row whose page was let go shows blank
// until its page has been read again.
class ChannelPageModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the browse controllers")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    Q_PROPERTY(bool loading READ isLoading NOTIFY loadingChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY loadingChanged)
    // The first page has arrived for the current reader (or failed).
    Q_PROPERTY(bool started READ isStarted NOTIFY loadingChanged)
public:
    static constexpr int kPageSize = 60;
    using PageReader = std::function<QCoro::Task<QList<ChannelItem>>(int offset)>;

    enum Role {
        IdRole = Qt::UserRole + 1,
        NameRole,
        LogoRole,
        GroupRole,
        PositionRole,
        StreamIdRole,
        ProgressRole,
        EntryRole,  // the whole entry in its map form
    };

    explicit ChannelPageModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Drops every entry and reads the first page with the new reader.
    void reset(PageReader reader);
    // Reads the next page unless one is being read or no more are expected. The task ends when
    // that page is in (or at once when nothing is read).
    QCoro::Task<void> loadMore();
    Q_INVOKABLE void requestMore() { loadMore(); }
    // The row the view's focus is on: pages are read on until two lie beyond it, so keys held
    // down rarely reach the end of what is loaded.
    Q_INVOKABLE void readAheadOf(int row);
    static constexpr int kReadAhead = 2 * kPageSize;
    // Starts over with the same reader ("Retry").
    Q_INVOKABLE void reload();

    // The entries held in memory, in row order (every loaded entry while the list is short).
    QList<ChannelItem> entries() const;
    // Null for a row out of range or whose page is not held.
    const ChannelItem* at(int row) const;
    // Searched among the held entries only.
    int indexOf(const QString& id) const;
    // Keeps the page of this row in memory (-1: none), e.g. the selected entry's.
    void pin(int row);
    // How many pages are held; the most held at once is kHeldPages plus the pinned one.
    int heldPages() const;
    static constexpr int kHeldPages = 24;
    bool isLoading() const { return m_loading; }
    bool hasMore() const { return m_hasMore; }
    bool isStarted() const { return m_started; }
    // The watched fraction of one entry, for the poster tiles' progress bars (negative: none).
    void setProgress(const QString& id, double fraction);

signals:
    void countChanged();
    void loadingChanged();
    // A page was appended (first: it was the first page of the current reader).
    void pageLoaded(bool first);
    void failed(const QString& message);

private:
    void releaseFarPages();
    QCoro::Task<void> reread(int page);

    PageReader m_reader;
    QList<QList<ChannelItem>> m_pages;  // by page number; empty when let go
    int m_count = 0;
    int m_pinnedPage = -1;
    int m_readAheadOf = -kReadAhead - 1;  // none until a view tells
    mutable int m_shownPage = 0;          // the page of the row last asked for
    mutable QSet<int> m_rereading;        // pages being read again
    QHash<QString, double> m_progress;
    bool m_loading = false;
    bool m_hasMore = true;
    bool m_started = false;
    quint64 m_generation = 0;
};

}  // namespace stellacast
