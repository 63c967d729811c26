#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "core/analytics/AnalyticsServiceProtocol.h"

namespace vantorel {

// Forwards events to a backing service only while the user allows analytics.
// Safe from any thread; the backing service is called outside the lock.
class AnalyticsGate final : public AnalyticsServiceProtocol {
public:
    using Factory = std::function<std::shared_ptr<AnalyticsServiceProtocol>()>;

    // Calls the factory once at once when collecting; a factory that yields
    // nothing leaves the gate off.
    AnalyticsGate(bool isCollecting, Factory makeService);

    bool isRecording() const override;
    void send(const std::string& name, const std::map<std::string, std::string>& parameters,
              std::optional<double> floatValue) override;

    // Switches on; the factory runs only when no backing service is held.
    void resume();
    // Switches off at once; a send already in flight is not cancelled.
    void suspend();

private:
    Factory makeService_;
    mutable std::mutex lock_;
    std::shared_ptr<AnalyticsServiceProtocol> backing_;
};

} // namespace vantorel
