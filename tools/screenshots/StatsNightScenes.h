#pragma once

#include <vector>

#include "Scenes.h"

namespace vantorel {

// The night and session pages and the journal's rows with their icons.
std::vector<Scene> statsNightScenes();

} // namespace vantorel
