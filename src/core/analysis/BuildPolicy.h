#pragma once

#include <set>

#include "core/analysis/PopoverFact.h"

namespace vantorel {

// Fixed when the content view model is built.
struct BuildPolicy {
    bool namesApps = true;
    bool factOutranksMeasuring = false;

    // The fact kinds a build that does not name applications leaves out.
    std::set<PopoverFact::Kind> hiddenFactKinds() const;
    bool operator==(const BuildPolicy&) const = default;
};

} // namespace vantorel
