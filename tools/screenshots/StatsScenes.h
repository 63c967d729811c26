#pragma once

#include <vector>

#include "Scenes.h"

namespace vantorel {

// The statistics window's tabs and pages, empty and full.
struct StatsScenes {
    static std::vector<Scene> all();
};

} // namespace vantorel
