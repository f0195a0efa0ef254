#pragma once

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>

#include "data/services/local_database_service.h"

namespace stellacast {

// The rows of a browse sidebar: the three pseudo-groups at fixed rows 0-2 ("recent", "all",
// "favorites"), then one row per visible group in display order.
class GroupListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the browse controllers")
public:
    static constexpr int kPseudoRows = 3;
    enum Role { KeyRole = Qt::UserRole + 1, LabelRole, CountRole, PseudoRole };

    explicit GroupListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setGroups(QList<GroupCount> groups, int totalCount);
    const QList<GroupCount>& groups() const { return m_groups; }
    int totalCount() const { return m_total; }
    // The sidebar row of a key; -1 for a key that is neither a pseudo-group nor a loaded group.
    Q_INVOKABLE int rowIndexOf(const QString& key) const;
    // The loaded count of a group, 0 when it is not among the loaded groups.
    int countOf(const QString& group) const;
    Q_INVOKABLE QString keyAt(int row) const;
    // "recent", "all" or "favorites".
    static bool isPseudoKey(const QString& key);
    // Where the sidebar scrolls so that the row of key lands one row below the top; -1 for a
    // key without a row.
    qreal sidebarOffset(const QString& key, qreal maxExtent) const;

private:
    QList<GroupCount> m_groups;
    int m_total = 0;
};

}  // namespace stellacast
