#pragma once

namespace vantorel {

// The retention constants, in seconds.
struct HousekeepingServiceConfig {
    static constexpr double cleanUpInterval = 3600;
    static constexpr double providerDataInterval = 172800; // energy windows: 2 days
    static constexpr double tteSampleInterval = 2592000;   // 30 days
    static constexpr double podPairSampleInterval = 2592000;
};

} // namespace vantorel
