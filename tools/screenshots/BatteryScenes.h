#pragma once

#include <vector>

#include "Scenes.h"

namespace vantorel {

// The battery tab and its detail pages with a healthy battery, a worn one and
// one that reports no history.
std::vector<Scene> batteryScenes();

} // namespace vantorel
