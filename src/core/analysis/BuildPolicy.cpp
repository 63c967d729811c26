/*
 * Lists the fact kinds hidden in builds that do not name applications.
 */
#include "core/analysis/BuildPolicy.h"

namespace vantorel {

std::set<PopoverFact::Kind> BuildPolicy::hiddenFactKinds() const {
    if (namesApps) return {};
    using K = PopoverFact::Kind;
    return {K::lastRunTop, K::periodTop, K::periodBaseline, K::capacity};
}

} // namespace vantorel
