/*
 * Exposes the open sheets as a flat list model with view and properties roles. Rows change only at
 * the end, each change wrapped in the matching begin/end calls.
 */
#include "presentation/services/app_sheet_stack.h"

namespace stellacast {

int AppSheetStack::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant AppSheetStack::data(const QModelIndex& index, int role) const {
    // A row past the end or any role other than the two named ones gives an empty QVariant.
    if (!index.isValid() || index.row() >= m_rows.size()) return {};
    const Row& row = m_rows.at(index.row());
    switch (role) {
        case ViewRole:
            return row.view;
        case PropertiesRole:
            return row.properties;
        default:
            return {};
    }
}

QHash<int, QByteArray> AppSheetStack::roleNames() const {
    return {{ViewRole, "view"}, {PropertiesRole, "properties"}};
}

void AppSheetStack::push(const QUrl& view, const QVariantMap& properties) {
    // Inserting at index size appends one row; with two rows, for example, the new one is row 2.
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size()));
    m_rows.append({view, properties});
    endInsertRows();
}

void AppSheetStack::popTop() {
    // Popping an empty stack does nothing.
    if (m_rows.isEmpty()) return;
    beginRemoveRows({}, int(m_rows.size()) - 1, int(m_rows.size()) - 1);
    m_rows.removeLast();
    endRemoveRows();
}

}  // namespace stellacast
