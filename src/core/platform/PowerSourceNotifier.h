#pragma once

#include <functional>
#include <optional>

#include "core/support/Observable.h"

namespace vantorel {

// Tells when the system's power-source information changes (adapter plugged
// or unplugged, battery state changed). The callback carries no data and may
// run on any thread.
class PowerSourceNotifier {
public:
    virtual ~PowerSourceNotifier() = default;
    // The registration, or nothing when the system cannot notify.
    virtual std::optional<Subscription> subscribe(std::function<void()> callback) = 0;
};

} // namespace vantorel
