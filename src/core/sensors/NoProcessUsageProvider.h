#pragma once

#include "core/sensors/SystemUsageProviderProtocol.h"

namespace vantorel {

// A sampler for a machine without per-process data: empty samples with
// their intervals.
class NoProcessUsageProvider final : public SystemUsageProviderProtocol {
public:
    std::optional<Fetch> fetch(Instant with, Uuid snapshotID) override;
    void reset() override { previousTimestamp_.reset(); }

private:
    std::optional<Instant> previousTimestamp_;
};

} // namespace vantorel
