#pragma once

#include <map>
#include <optional>
#include <string>

#include "core/analytics/AnalyticsEvent.h"

namespace vantorel {

// The one way usage events leave the process. Sends never fail and never
// block on the network.
class AnalyticsServiceProtocol {
public:
    virtual ~AnalyticsServiceProtocol() = default;
    // Whether a send would actually reach the analytics client.
    virtual bool isRecording() const = 0;
    virtual void send(const std::string& name, const std::map<std::string, std::string>& parameters,
                      std::optional<double> floatValue) = 0;

    // Every caller sends through here; nobody composes names or keys by hand.
    void log(const AnalyticsEvent& event) { send(event.name(), event.parameters(), event.floatValue()); }
};

} // namespace vantorel
