#pragma once

#include <QString>

namespace stellacast {

inline constexpr const char* kAppDisplayName = "Tessaly Player";

// Names the application so that the player, the command-line tool and the tests all find the
// same per-user folders (under XDG_DATA_HOME and friends).
void applyAppIdentity();

// The per-user application data directory (created when missing). It holds stream addresses
// with their credentials, so it is readable by its owner only (0700).
QString appDataDirectory();
// The per-user application cache directory, kept private the same way.
QString appCacheDirectory();
// Tightens the application's data and cache folders to 0700 when they already exist and
// belong to this user (earlier versions left them 0755). Run once at start.
void protectAppFolders();

}  // namespace stellacast
