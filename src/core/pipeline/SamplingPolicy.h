#pragma once

#include <optional>

#include "core/pipeline/SamplingPolicyProtocol.h"

namespace vantorel {

// Spaces full samples by the load above the idle floor: 27 s under 3 W,
// 18 s under 8 W, 9 s otherwise (and when the load is unknown).
class SamplingPolicy final : public SamplingPolicyProtocol {
public:
    bool shouldCollect(Duration now, std::optional<double> recentWatts) const override;
    void markCollected(Duration at) override { lastCollectDate_ = at; }
    void reset() override { lastCollectDate_.reset(); }

    static double interval(std::optional<double> watts);
    std::optional<Duration> lastCollectDate() const { return lastCollectDate_; }

private:
    std::optional<Duration> lastCollectDate_;
};

} // namespace vantorel
