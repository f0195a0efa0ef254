/*
 * Shows a section's categories on the reorder screen and stores the order it returns. Each group
 * becomes an entry whose id and label are both its name, with a subtitle of count and unit. The
 * container is held as a QPointer and checked again after the screen closes, because the wait can
 * outlast it.
 */
#include "presentation/screens/browse/category_reorder.h"

#include <QDebug>

#include "data/services/app_preferences_service.h"
#include "presentation/providers/app_container.h"
#include "presentation/services/navigator.h"
#include "presentation/services/route.h"

namespace stellacast {

QCoro::Task<bool> reorderCategories(QPointer<AppContainer> container, QString section,
                                    QList<GroupCount> groups, QString countUnit) {
    // With no container or no navigator nothing is shown and nothing is stored.
    if (!container || !container->navigator()) co_return false;
    QVariantList entries;
    for (const GroupCount& g : groups)
        entries.append(QVariantMap{{QStringLiteral("id"), g.name},
                                   {QStringLiteral("label"), g.name},
                                   {QStringLiteral("subtitle"),
                                    QString::number(g.count) + QLatin1Char(' ') + countUnit}});
    Route route = Route::reorder(QStringLiteral("Reorder Categories"), entries);
    const QVariant result = co_await container->navigator()->push(std::move(route));
    // An invalid result means the screen was left without saving.
    if (!result.isValid() || !container) co_return false;
    auto& prefs = container->service<AppPreferencesService>();
    try {
        // The order is stored before the sort preference; if the second write throws, the order is
        // kept but the call still gives false.
        prefs.setCustomGroupOrder(section, result.toStringList());
        prefs.setContentSortOrder(ContentSortOrder::custom);
    } catch (const std::exception& e) {
        qWarning().noquote() << "Could not store the category order:" << e.what();
        co_return false;
    }
    co_return true;
}

}  // namespace stellacast
