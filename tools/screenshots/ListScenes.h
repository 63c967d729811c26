#pragma once

#include <vector>

#include "Scenes.h"

namespace vantorel {

// Lists, rows and icons, and the smaller components beside them: buttons,
// chart legends, disclosure containers, the adapter's power flow.
std::vector<Scene> listScenes();

} // namespace vantorel
