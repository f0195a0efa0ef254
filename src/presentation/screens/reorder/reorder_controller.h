#pragma once

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QPointer>
#include <QSet>
#include <QVariantList>

namespace stellacast {

class AppContainer;

// One row to reorder: the id handed back on save, its title and its second line.
struct ReorderableEntry {
    QString id;
    QString label;
    QString subtitle;
    friend bool operator==(const ReorderableEntry&, const ReorderableEntry&) = default;
};

// The working order of the reorder screen: drag moves, ticks and "Move to top". It stores
// nothing itself; save() hands the ids in the new order to the screen, which closes with them.
class ReorderController : public QAbstractListModel {
    Q_OBJECT
    Q_MOC_INCLUDE("presentation/providers/app_container.h")
    QML_ELEMENT
    // The caller's entries, as a list of maps with "id", "label" and "subtitle".
    Q_PROPERTY(QVariantList entries WRITE setEntries READ entriesAsVariants NOTIFY changed)
    Q_PROPERTY(bool dirty READ isDirty NOTIFY changed)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY changed)
    Q_PROPERTY(bool saving READ isSaving NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
    Q_PROPERTY(stellacast::AppContainer* container MEMBER m_container)
public:
    enum Role { IdRole = Qt::UserRole + 1, LabelRole, SubtitleRole, TickedRole };

    explicit ReorderController(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setEntries(const QVariantList& entries);
    void setItems(QList<ReorderableEntry> items);
    QVariantList entriesAsVariants() const;
    const QList<ReorderableEntry>& items() const { return m_items; }
    bool isDirty() const { return m_dirty; }
    int selectedCount() const { return int(m_selection.size()); }
    bool isSaving() const { return m_saving; }
    bool canSave() const { return m_dirty && !m_saving; }

    Q_INVOKABLE void toggleSelected(const QString& id);
    Q_INVOKABLE bool isSelected(const QString& id) const { return m_selection.contains(id); }
    Q_INVOKABLE void clearSelection();
    Q_INVOKABLE void moveSelectedToTop();
    // A drag: newIndex counts the moved row still in its old place.
    Q_INVOKABLE void moveRow(int oldIndex, int newIndex);
    // Marks saving and gives the ids in the shown order; empty when nothing may be saved.
    Q_INVOKABLE QStringList save();
    // Save, then close the screen handing the ids to the caller, which stores them.
    Q_INVOKABLE void saveAndClose();

signals:
    void changed();

private:
    QList<ReorderableEntry> m_items;
    QSet<QString> m_selection;
    bool m_dirty = false;
    bool m_saving = false;
    QPointer<AppContainer> m_container;
};

}  // namespace stellacast
