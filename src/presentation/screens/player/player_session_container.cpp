// Wiring a player session created in QML to the application's services.
#include "presentation/providers/app_container.h"
#include "presentation/screens/player/player_session.h"

namespace stellacast {

void PlayerSession::useContainer(AppContainer* container) {
    if (!container) return;
    setServices({&container->service<LocalDatabaseService>(),
                 &container->service<AppPreferencesService>(), container->dialogs()});
}

}  // namespace stellacast
