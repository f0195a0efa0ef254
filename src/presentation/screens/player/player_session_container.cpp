// Wiring a player session created in QML to the application's services.
#include "presentation/providers/core_providers.h"
#include "presentation/screens/player/player_session.h"

namespace stellacast {

void PlayerSession::useContainer(AppContainer* container) {
    if (!container) return;
    setServices({&container->localDatabaseService(), &container->appPreferencesService(),
                 container->dialogs()});
}

}  // namespace stellacast
