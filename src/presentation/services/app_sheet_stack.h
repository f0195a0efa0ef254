#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QUrl>
#include <QVariantMap>

namespace stellacast {

// The open sheets as rows for the QML root, bottom first. Rows are only appended and removed
// at the end, so the views of the sheets below the top keep their state (and focus) while
// another sheet is shown over them.
class AppSheetStack : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { ViewRole = Qt::UserRole + 1, PropertiesRole };
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void push(const QUrl& view, const QVariantMap& properties);
    void popTop();

private:
    struct Row {
        QUrl view;
        QVariantMap properties;
    };
    QList<Row> m_rows;
};

}  // namespace stellacast
