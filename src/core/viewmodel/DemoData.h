#pragma once

#include <string>
#include <vector>

#include "core/support/Preferences.h"
#include "core/viewmodel/ConsumptionViewModel.h"
#include "core/viewmodel/HeaderViewModel.h"

namespace vantorel {

// Fixed demonstration figures for the popover, switched on by the preference
// "vantorel.demoMode" or the launch argument "--demo".
struct DemoData {
    // Read anew on every call; arguments include the program path.
    static bool isEnabled(const Preferences& preferences, const std::vector<std::string>& arguments);
    static HeaderViewModel header();
    static ConsumptionViewModel consumption();
    static std::vector<ConsumptionViewModel::Group> groups();
};

} // namespace vantorel
