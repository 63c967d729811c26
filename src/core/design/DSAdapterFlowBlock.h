#pragma once

#include <optional>
#include <string>

#include "core/design/DSPowerBar.h"
#include "core/support/LocaleContext.h"

namespace vantorel {

// Where the adapter's watts go while on mains. Normally the bar is the
// adapter's capacity, filled with what runs the machine and what charges
// the battery, the rest named as unused; when the adapter delivers less
// than the machine uses, the bar is the machine's draw, split into what the
// adapter covers and what the battery makes up.
struct DSAdapterFlowBlock {
    double nameplateWatts = 0; // 0 or less: the rating is unknown
    std::optional<std::string> adapterName{};
    double deliveredWatts = 0;
    double machineWatts = 0;
    double measuredMinutes = 0; // 0 or less: no caption

    bool isDeficit() const { return deliveredWatts < machineWatts; }
    // Watts into the battery; negative while the battery helps out.
    double pack() const { return deliveredWatts - machineWatts; }
    // The watts the whole bar stands for.
    double scale() const;
    DSPowerBar powerBar(const LocaleContext& context = LocaleContext::current()) const;

    bool operator==(const DSAdapterFlowBlock&) const = default;
};

} // namespace vantorel
