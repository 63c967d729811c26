#pragma once

#include <vector>

#include "Scenes.h"

namespace vantorel {

// The popover on battery: its screen with each kind of card, the power
// groups closed and open, and the hidden applications.
std::vector<Scene> popoverBatteryScenes();

} // namespace vantorel
