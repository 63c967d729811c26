#pragma once

#include <vector>

#include "core/domain/SleepEpisode.h"
#include "core/platform/PowerLogSource.h"
#include "core/sensors/RecordedSleepHistory.h"

namespace vantorel {

// Reads the machine's sleep history and parses it. Blocks the calling thread
// until the source has answered: call it from a background queue.
struct PowerLogReader {
    // From the systemd journal.
    static std::vector<SleepEpisode> episodes();
    // Empty, with one logged error, when the source fails.
    static std::vector<SleepEpisode> episodes(PowerLogSource& source);
    // The log's episodes together with those the program recorded itself;
    // when the log cannot be read, the recorded ones alone.
    static std::vector<SleepEpisode> episodes(PowerLogSource& source, RecordedSleepHistory& recorded);

    // Both lists in time order; a recorded episode within `sameWithin`
    // seconds of a logged one of the same kind is that one, not another.
    static constexpr double sameWithin = 5;
    static std::vector<SleepEpisode> merged(std::vector<SleepEpisode> logged, const std::vector<SleepEpisode>& recorded);
};

} // namespace vantorel
