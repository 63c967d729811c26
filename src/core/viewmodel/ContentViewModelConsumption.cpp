#include "core/pipeline/PopoverVisibilityService.h"
#include "core/viewmodel/ContentViewModel.h"

namespace vantorel {

void ContentViewModel::refreshConsumptionFromQueue() {
    auto& q = *q_;
    if (!q.isPopoverVisible && !q.isStatsWindowOpen) {
        q.needsConsumptionRefresh = true; // the next opening runs it
        return;
    }
    onMain([](ContentViewModel& self) { self.refreshConsumption(); });
}

void ContentViewModel::refreshConsumption() {
    if (!visibility_.isVisible() && !isStatsWindowOpen_.get()) {
        onQueue([](ContentViewModel& self) { self.q_->needsConsumptionRefresh = true; });
        return;
    }
}

} // namespace vantorel
