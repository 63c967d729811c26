#pragma once

#include <vector>

#include "Scenes.h"

namespace vantorel {

// The settings window on each of its tabs.
struct SettingsScenes {
    static std::vector<Scene> all();
};

} // namespace vantorel
