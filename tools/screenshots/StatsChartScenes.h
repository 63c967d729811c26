#pragma once

#include <vector>

#include "Scenes.h"

namespace vantorel {

// The session tab's chart with and without a chosen bucket, and the
// application pages with their history, empty and full.
struct StatsChartScenes {
    static std::vector<Scene> all();
};

} // namespace vantorel
