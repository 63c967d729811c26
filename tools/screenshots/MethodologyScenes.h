#pragma once

#include <vector>

#include "Scenes.h"

namespace vantorel {

// The methodology page at the settings window's width: every topic closed,
// one open, and the limits open with and without the energy counters.
std::vector<Scene> methodologyScenes();

} // namespace vantorel
