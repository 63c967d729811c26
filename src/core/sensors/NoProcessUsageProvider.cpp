/*
 * Yields an empty snapshot carrying the seconds since the previous call; the first call after
 * reset, or one without positive elapsed time, yields none, and every call moves the stored
 * timestamp.
 */
#include "core/sensors/NoProcessUsageProvider.h"

namespace vantorel {

std::optional<SystemUsageProviderProtocol::Fetch> NoProcessUsageProvider::fetch(Instant with, Uuid snapshotID) {
    std::optional<Fetch> result;
    if (previousTimestamp_) {
        const double interval = with.secondsSince(*previousTimestamp_);
        if (interval > 0) {
            result = Fetch{SystemUsageSnapshot{Uuid::random(), snapshotID, with, 0, 0, false}, {}, interval};
        }
    }
    previousTimestamp_ = with;
    return result;
}

} // namespace vantorel
