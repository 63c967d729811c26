#pragma once

#include <vector>

#include "Scenes.h"

namespace vantorel {

// The tray icon and the popover's parts with fixture data.
std::vector<Scene> popoverScenes();

} // namespace vantorel
