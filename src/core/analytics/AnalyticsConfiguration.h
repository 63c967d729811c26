#pragma once

#include <optional>
#include <string>

namespace vantorel {

// Where usage events and crash reports go, from the build configuration
// (VANTOREL_ANALYTICS_APP_ID, VANTOREL_ANALYTICS_ENDPOINT,
// VANTOREL_CRASH_ENDPOINT). Without them nothing is made and nothing leaves
// the machine.
struct AnalyticsConfiguration {
    std::string appID;
    std::string endpoint;

    // Both values set, or nothing.
    static std::optional<AnalyticsConfiguration> usageAnalytics();
    static std::optional<std::string> crashEndpoint();
};

} // namespace vantorel
