#pragma once

#include <vector>

#include "Scenes.h"

namespace vantorel {

// The popover's charging screen in each of its situations, with fixture data.
std::vector<Scene> popoverChargingScenes();

} // namespace vantorel
