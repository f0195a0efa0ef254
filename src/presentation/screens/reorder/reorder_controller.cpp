/*
 * Keeps the reorder screen's working list as a Qt list model. Rows arrive through setEntries or
 * setItems, ticked rows live in a set of ids, and drags or "Move to top" rearrange the rows and
 * mark the list dirty. Each rearrangement resets the whole model instead of announcing a row move,
 * and each state change emits changed() so the bound properties update. save() sets the saving
 * flag, which makes canSave false; saveAndClose then pops the navigator with the ids.
 */
#include "presentation/screens/reorder/reorder_controller.h"

#include "presentation/providers/app_container.h"
#include "presentation/services/navigator.h"

namespace stellacast {

ReorderController::ReorderController(QObject* parent) : QAbstractListModel(parent) {}

int ReorderController::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant ReorderController::data(const QModelIndex& index, int role) const {
    // A row outside the list yields an empty QVariant for every role.
    if (index.row() < 0 || index.row() >= m_items.size()) return {};
    const ReorderableEntry& e = m_items[index.row()];
    switch (role) {
    case IdRole: return e.id;
    case Qt::DisplayRole:
    case LabelRole: return e.label;
    case SubtitleRole: return e.subtitle;
    // The tick is looked up by id, so rows that share an id are ticked and unticked together.
    case TickedRole: return m_selection.contains(e.id);
    default: return {};
    }
}

QHash<int, QByteArray> ReorderController::roleNames() const {
    return {{IdRole, "entryId"}, {LabelRole, "label"}, {SubtitleRole, "subtitle"},
            {TickedRole, "ticked"}};
}

void ReorderController::setEntries(const QVariantList& entries) {
    QList<ReorderableEntry> items;
    for (const QVariant& v : entries) {
        const QVariantMap m = v.toMap();
        items.append({m.value("id").toString(), m.value("label").toString(),
                      m.value("subtitle").toString()});
    }
    setItems(std::move(items));
}

void ReorderController::setItems(QList<ReorderableEntry> items) {
    beginResetModel();
    m_items = std::move(items);  // a copy: the caller's list never changes
    // A new list starts with no ticks, not dirty and not saving, so it can be saved again once it
    // has been edited.
    m_selection.clear();
    m_dirty = false;
    m_saving = false;
    endResetModel();
    emit changed();
}

QVariantList ReorderController::entriesAsVariants() const {
    QVariantList list;
    for (const ReorderableEntry& e : m_items)
        list.append(QVariantMap{{"id", e.id}, {"label", e.label}, {"subtitle", e.subtitle}});
    return list;
}

void ReorderController::toggleSelected(const QString& id) {
    // QSet::remove reports whether the id was there: a ticked id is unticked, any other id is
    // ticked, even one that has no row.
    if (!m_selection.remove(id)) m_selection.insert(id);
    // Every row with that id is refreshed, so duplicates update together.
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i].id == id) emit dataChanged(index(i), index(i), {TickedRole});
    emit changed();
}

void ReorderController::clearSelection() {
    if (m_selection.isEmpty()) return;
    m_selection.clear();
    emit dataChanged(index(0), index(rowCount() - 1), {TickedRole});
    emit changed();
}

void ReorderController::moveSelectedToTop() {
    if (m_selection.isEmpty()) return;
    QList<ReorderableEntry> ticked;
    QList<ReorderableEntry> rest;
    // A stable split that keeps the order within each part. For example, [A,B,C,D] with C and A
    // ticked becomes [A,C,B,D].
    for (const ReorderableEntry& e : m_items) (m_selection.contains(e.id) ? ticked : rest).append(e);
    beginResetModel();
    m_items = ticked + rest;
    m_selection.clear();
    m_dirty = true;
    endResetModel();
    emit changed();
}

void ReorderController::moveRow(int oldIndex, int newIndex) {
    // newIndex may equal the row count, meaning a drop after the last row.
    if (oldIndex < 0 || oldIndex >= m_items.size() || newIndex < 0 || newIndex > m_items.size())
        return;
    // The target counts the moved row in its old place, so it shifts down by one once that row is
    // taken out. Example: moving B in [A,B,C,D,E] with old 1 and new 4 gives 3, which yields
    // [A,C,D,B,E]. Old 1 with new 2 becomes 1 and does nothing.
    if (oldIndex < newIndex) --newIndex;
    if (oldIndex == newIndex) return;
    beginResetModel();
    m_items.insert(newIndex, m_items.takeAt(oldIndex));
    m_dirty = true;
    endResetModel();
    emit changed();
}

QStringList ReorderController::save() {
    // Nothing is handed back when the list is unchanged or already saving.
    if (!canSave()) return {};
    m_saving = true;
    emit changed();
    QStringList ids;
    for (const ReorderableEntry& e : m_items) ids << e.id;
    return ids;
}

}  // namespace stellacast

namespace stellacast {

void ReorderController::saveAndClose() {
    const QStringList ids = save();
    // With no rows the screen stays open.
    if (ids.isEmpty() && m_items.isEmpty()) return;
    // m_saving is still false when save() refused an unchanged list, so the screen does not close.
    if (!m_saving) return;
    // The ids are handed back as the popped result. Without a container or navigator, nothing
    // closes even though saving is set.
    if (m_container)
        if (Navigator* navigator = m_container->navigator()) navigator->pop(QVariant(ids));
}

}  // namespace stellacast
