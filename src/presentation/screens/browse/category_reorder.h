#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

#include "data/services/local_database_service.h"

namespace stellacast {

class AppContainer;

// The sidebar's reorder button: the section's loaded categories in the reorder screen, each
// with its count and unit ("58 series"). A saved order becomes the section's custom order and
// the sort preference becomes custom, even when the browse screen closed meanwhile. True when
// an order was stored.
QCoro::Task<bool> reorderCategories(QPointer<AppContainer> container, QString section,
                                    QList<GroupCount> groups, QString countUnit);

}  // namespace stellacast
