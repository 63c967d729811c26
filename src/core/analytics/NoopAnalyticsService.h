#pragma once

#include "core/analytics/AnalyticsServiceProtocol.h"

namespace vantorel {

// Records nothing; backs the placeholder funnel tracker.
class NoopAnalyticsService final : public AnalyticsServiceProtocol {
public:
    bool isRecording() const override { return false; }
    void send(const std::string&, const std::map<std::string, std::string>&, std::optional<double>) override {}
};

} // namespace vantorel
