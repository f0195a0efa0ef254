#pragma once

#include <QString>

namespace stellacast {

inline constexpr const char* kAppDisplayName = "Tessaly Player";

// Names the application so that the player, the command-line tool and the tests all find the
// same per-user folders (under XDG_DATA_HOME and friends).
void applyAppIdentity();

// The per-user application data directory (created when missing).
QString appDataDirectory();

}  // namespace stellacast
