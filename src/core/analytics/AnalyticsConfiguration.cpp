/*
 * Reads the build-time macros, which default to empty strings, and turns an empty value into no
 * configuration.
 */
#include "core/analytics/AnalyticsConfiguration.h"

#ifndef VANTOREL_ANALYTICS_APP_ID
#define VANTOREL_ANALYTICS_APP_ID ""
#endif
#ifndef VANTOREL_ANALYTICS_ENDPOINT
#define VANTOREL_ANALYTICS_ENDPOINT ""
#endif
#ifndef VANTOREL_CRASH_ENDPOINT
#define VANTOREL_CRASH_ENDPOINT ""
#endif

namespace vantorel {

std::optional<AnalyticsConfiguration> AnalyticsConfiguration::usageAnalytics() {
    AnalyticsConfiguration c{VANTOREL_ANALYTICS_APP_ID, VANTOREL_ANALYTICS_ENDPOINT};
    // If either value is empty there are no usage analytics at all; a half configuration is never
    // returned.
    if (c.appID.empty() || c.endpoint.empty()) return std::nullopt;
    return c;
}

std::optional<std::string> AnalyticsConfiguration::crashEndpoint() {
    std::string endpoint = VANTOREL_CRASH_ENDPOINT;
    if (endpoint.empty()) return std::nullopt;
    return endpoint;
}

} // namespace vantorel
