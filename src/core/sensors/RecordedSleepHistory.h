#pragma once

#include <atomic>
#include <functional>
#include <string_view>
#include <vector>

#include "core/domain/SleepBoundarySample.h"
#include "core/domain/SleepEpisode.h"

namespace vantorel {

// The sleep and wake instants this program recorded itself (the boundary
// samples taken when logind announced a sleep and after each wake), as
// sleep episodes: what is left of the history when the system's log cannot
// be read. The reason is logged the first time only.
class RecordedSleepHistory {
public:
    using Samples = std::function<std::vector<SleepBoundarySample>()>;

    explicit RecordedSleepHistory(Samples samples);

    // The recorded episodes, oldest first; `why` names what failed.
    std::vector<SleepEpisode> instead(std::string_view why);
    std::vector<SleepEpisode> episodes() const;

    // Each sleep sample becomes a sleep, each first sample after a wake a
    // wake; each lasts until the next of the other kind.
    static std::vector<SleepEpisode> episodes(std::vector<SleepBoundarySample> samples);

private:
    Samples samples_;
    std::atomic<bool> explained_{false};
};

} // namespace vantorel
