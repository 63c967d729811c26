#pragma once

#include <vector>

#include "Scenes.h"

namespace vantorel {

// Lists, rows, icons and the components built on them.
std::vector<Scene> listScenes();

} // namespace vantorel
