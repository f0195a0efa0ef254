/*
 * Builds the rows of the hide-categories sheet once both a container and a section are set, and
 * flips one category's hidden flag per toggle. load() reads the section's categories with their
 * counts from the database and marks those the preferences list as hidden. toggle() stores the new
 * flag first and updates the row only when storing succeeded. Every change emits the single
 * changed() signal the sheet binds to.
 */
#include "presentation/screens/settings/hide_categories_controller.h"

#include <QDebug>
#include <QSet>

#include "data/models/enums.h"
#include "data/services/app_preferences_service.h"
#include "data/services/local_database_service.h"
#include "presentation/providers/app_container.h"

namespace stellacast {

HideCategoriesController::HideCategoriesController(QObject* parent) : QObject(parent) {}

void HideCategoriesController::setContainer(AppContainer* container) {
    if (container == m_container) return;
    m_container = container;
    emit changed();
    load();
}

void HideCategoriesController::setSection(const QString& section) {
    if (section == m_section) return;
    m_section = section;
    emit changed();
    load();
}

QCoro::Task<void> HideCategoriesController::load() {
    // Runs only once because m_started stays set, so a later container or section change does not
    // read again. With an empty section or no container it returns and waits for the other setter.
    if (m_started || !m_container || m_section.isEmpty()) co_return;
    m_started = true;
    QPointer<HideCategoriesController> self(this);
    // A section name that isn't a known category is read as live.
    const ContentCategory section = enumFromName(m_section, ContentCategory::live);
    QList<GroupCount> groups;
    try {
        groups = co_await m_container->service<LocalDatabaseService>().getGroups(section);
    } catch (const std::exception& e) {
        qWarning().noquote() << "Could not read the categories:" << e.what();
    }
    // The controller or the container may be gone once the read resumes. A failed read leaves
    // groups empty, so the sheet shows no rows and stops loading.
    if (!self || !m_container) co_return;
    const QStringList hiddenList =
        m_container->service<AppPreferencesService>().hiddenGroups(m_section);
    const QSet<QString> hidden(hiddenList.begin(), hiddenList.end());
    m_rows.clear();
    for (const GroupCount& group : groups)
        m_rows.append(QVariantMap{{"name", group.name},
                                  {"subtitle", QStringLiteral("%1 item(s)").arg(group.count)},
                                  {"hidden", hidden.contains(group.name)}});
    m_loading = false;
    emit changed();
}

void HideCategoriesController::toggle(int index) {
    if (!m_container || index < 0 || index >= m_rows.size()) return;
    QVariantMap entry = m_rows[index].toMap();
    const bool hidden = !entry.value("hidden").toBool();
    try {
        m_container->service<AppPreferencesService>().setGroupHidden(
            m_section, entry.value("name").toString(), hidden);
    } catch (const std::exception& e) {
        qWarning().noquote() << "Could not store a hidden category:" << e.what();
        return;
    }
    entry.insert("hidden", hidden);
    m_rows[index] = entry;
    emit changed();
}

}  // namespace stellacast
