#pragma once

#include <memory>

#include "core/utils/error.h"
#include "presentation/providers/app_container.h"

namespace stellacast::cli {

// Whether the global option --no-cloud was given before the command.
bool& cloudDisabled();

// The player's own state container for one command: the same store, playlist manager, cloud
// client and device identity as the app, with the desktop keyring.
std::unique_ptr<AppContainer> openManagerContainer();

// Prints {"error": message} on stdout; the exit status of a failed command.
int printJsonError(const QString& message);

}  // namespace stellacast::cli
