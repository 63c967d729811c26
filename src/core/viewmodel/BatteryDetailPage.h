#pragma once

#include <optional>
#include <string>

#include "core/viewmodel/BatteryPage.h"

namespace vantorel {

// A battery page whose section has nothing to draw says why under the
// section's caption, instead of leaving the back link alone.
struct BatteryDetailPage {
    struct EmptyState {
        std::string caption;
        std::string text;
        bool operator==(const EmptyState&) const = default;
    };

    // For the pages whose section can draw nothing; the life and discharge
    // pages bring their own empty text.
    static std::optional<EmptyState> emptyState(BatteryPage page);
};

} // namespace vantorel
