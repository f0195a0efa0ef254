/*
 * Keeps the home screen's current layout: construction swaps the initial layout for the stored
 * one, and keeps the initial one if reading throws. setLayout shows a layout before storing it,
 * and layoutChanged is emitted only when the value actually differs.
 */
#include "presentation/providers/home_layout_controller.h"

#include <QDebug>

#include "data/services/app_preferences_service.h"

namespace stellacast {

HomeLayoutController::HomeLayoutController(AppPreferencesService& preferences, HomeLayout initial,
                                           QObject* parent)
    : QObject(parent), m_preferences(preferences), m_layout(initial) {
    restore();
}

void HomeLayoutController::restore() {
    try {
        apply(m_preferences.homeLayout());
    } catch (const std::exception& e) {
        qWarning().noquote() << "Could not read the stored home layout:" << e.what();
    }
}

void HomeLayoutController::apply(HomeLayout layout) {
    if (layout == m_layout) return;
    m_layout = layout;
    emit layoutChanged();
}

void HomeLayoutController::setLayout(HomeLayout layout) {
    apply(layout);
    m_preferences.setHomeLayout(layout);
}

}  // namespace stellacast
