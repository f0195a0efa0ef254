/*
 * Serves the browse sidebar rows. The three fixed pseudo-group rows of kPseudoGroups come first,
 * then the loaded groups that setGroups swaps in with a full model reset. data() splits on
 * kPseudoRows: lower rows read the static table, higher rows index m_groups shifted by three.
 * rowIndexOf and keyAt map between keys and rows, and sidebarOffset turns a row into a scroll
 * position.
 */
#include "presentation/screens/browse/group_list_model.h"

#include <algorithm>

namespace stellacast {

namespace {

struct PseudoGroup {
    const char* key;
    const char* label;
};
// The array order is the row order. data() relies on "all" being row 1 when it returns the total
// count.
constexpr PseudoGroup kPseudoGroups[] = {
    {"recent", "Recently Viewed"}, {"all", "All"}, {"favorites", "Favorites"}};

}  // namespace

GroupListModel::GroupListModel(QObject* parent) : QAbstractListModel(parent) {}

int GroupListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kPseudoRows + int(m_groups.size());
}

QVariant GroupListModel::data(const QModelIndex& index, int role) const {
    const int row = index.row();
    // Uses the parentless rowCount, so any row past the last group yields an empty QVariant.
    if (row < 0 || row >= rowCount()) return {};
    if (row < kPseudoRows) {
        const PseudoGroup& p = kPseudoGroups[row];
        switch (role) {
        case KeyRole: return QString::fromLatin1(p.key);
        case Qt::DisplayRole:
        case LabelRole: return QString::fromUtf8(p.label);
        // Only "All" counts; the recent and favorites rows show 0.
        case CountRole: return row == 1 ? m_total : 0;
        case PseudoRole: return true;
        default: return {};
        }
    }
    // Example: row 5 reads m_groups[2].
    const GroupCount& g = m_groups[row - kPseudoRows];
    switch (role) {
    case KeyRole:
    case Qt::DisplayRole:
    // For real groups the key, display text and label are all the group name.
    case LabelRole: return g.name;
    case CountRole: return g.count;
    case PseudoRole: return false;
    default: return {};
    }
}

QHash<int, QByteArray> GroupListModel::roleNames() const {
    return {{KeyRole, "key"}, {LabelRole, "label"}, {CountRole, "count"}, {PseudoRole, "pseudo"}};
}

void GroupListModel::setGroups(QList<GroupCount> groups, int totalCount) {
    // A reset rather than inserts or removals, because the whole group list and total are replaced
    // at once.
    beginResetModel();
    m_groups = std::move(groups);
    m_total = totalCount;
    endResetModel();
}

int GroupListModel::rowIndexOf(const QString& key) const {
    // Pseudo keys are checked first, so a loaded group named like a pseudo key resolves to the
    // pseudo row.
    for (int i = 0; i < kPseudoRows; ++i)
        if (key == QLatin1String(kPseudoGroups[i].key)) return i;
    for (int i = 0; i < m_groups.size(); ++i)
        if (m_groups[i].name == key) return i + kPseudoRows;
    return -1;
}

int GroupListModel::countOf(const QString& group) const {
    for (const GroupCount& g : m_groups)
        if (g.name == group) return g.count;
    return 0;
}

QString GroupListModel::keyAt(int row) const {
    // An out-of-range row gives an invalid index, whose empty QVariant converts to an empty
    // string.
    return data(index(row), KeyRole).toString();
}

bool GroupListModel::isPseudoKey(const QString& key) {
    for (const PseudoGroup& p : kPseudoGroups)
        if (key == QLatin1String(p.key)) return true;
    return false;
}

qreal GroupListModel::sidebarOffset(const QString& key, qreal maxExtent) const {
    const int index = rowIndexOf(key);
    if (index < 0) return -1;
    // The 12 is added only when groups are loaded and the row lies past the pseudo rows.
    const qreal divider = index >= kPseudoRows && !m_groups.isEmpty() ? 12 : 0;
    // Rows are 40 apart after a fixed 6. Subtracting one row places the target a row below the
    // top. Example: row 4 with groups gives 160+6+12-40 = 138; row 0 gives -34, which the clamp
    // raises to 0.
    const qreal offset = index * 40 + 6 + divider - 40;
    return std::clamp<qreal>(offset, 0, std::max<qreal>(0, maxExtent));
}

}  // namespace stellacast
