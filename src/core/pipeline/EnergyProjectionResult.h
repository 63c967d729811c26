#pragma once

#include <optional>

#include "core/domain/EnergyWindow.h"

namespace vantorel {

struct EnergyProjectionResult {
    std::optional<EnergyWindow> completedWindow; // closed by this sample, finalized
    EnergyWindow currentWindow;                  // open after this sample
};

} // namespace vantorel
