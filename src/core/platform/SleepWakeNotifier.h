#pragma once

#include <functional>

#include "core/support/Observable.h"

namespace vantorel {

// The machine's sleep and wake. A will-sleep callback runs before the machine
// sleeps: the notifier holds the sleep back until every callback has returned,
// so a reading taken inside it is taken while the machine is still awake.
class SleepWakeNotifier {
public:
    virtual ~SleepWakeNotifier() = default;
    [[nodiscard]] virtual Subscription onWillSleep(std::function<void()> callback) = 0;
    [[nodiscard]] virtual Subscription onDidWake(std::function<void()> callback) = 0;
};

} // namespace vantorel
