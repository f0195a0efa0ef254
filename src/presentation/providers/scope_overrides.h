#pragma once

#include <optional>

#include "core/theme/app_palette.h"
#include "data/models/enums.h"

namespace stellacast {

// What a nested scope of the state container replaces: the app root's scope starts the theme and
// home layout controllers from the values read at start-up. A value left empty is shared with
// the outer scope.
struct ScopeOverrides {
    std::optional<AppPalette> palette;
    std::optional<HomeLayout> homeLayout;
};

}  // namespace stellacast
