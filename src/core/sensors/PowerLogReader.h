#pragma once

#include <vector>

#include "core/domain/SleepEpisode.h"
#include "core/platform/PowerLogSource.h"

namespace vantorel {

// Reads the machine's sleep history and parses it. Blocks the calling thread
// until the source has answered: call it from a background queue.
struct PowerLogReader {
    // From the systemd journal.
    static std::vector<SleepEpisode> episodes();
    // Empty, with one logged error, when the source fails.
    static std::vector<SleepEpisode> episodes(PowerLogSource& source);
};

} // namespace vantorel
