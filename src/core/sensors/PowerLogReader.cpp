/*
 * Reads log text from a source and parses it, with an option to merge in the episodes the program
 * recorded itself; a failed read is either logged or answered by the recorded history.
 */
#include "core/sensors/PowerLogReader.h"

#include "core/platform/linux/JournalPowerLogSource.h"
#include "core/sensors/PowerLogParser.h"

#include <algorithm>
#include <cmath>
#include "core/support/Log.h"

namespace vantorel {

std::vector<SleepEpisode> PowerLogReader::episodes() {
    JournalPowerLogSource source;
    return episodes(source);
}

std::vector<SleepEpisode> PowerLogReader::episodes(PowerLogSource& source) {
    const auto output = source.read();
    if (!output.text) {
        logger("PowerLog")->error("{}", output.failure);
        return {};
    }
    return PowerLogParser::episodes(*output.text);
}

std::vector<SleepEpisode> PowerLogReader::episodes(PowerLogSource& source, RecordedSleepHistory& recorded) {
    const auto output = source.read();
    // When the read fails, the recorded history supplies the result for that failure.
    if (!output.text) return recorded.instead(output.failure);
    return merged(PowerLogParser::episodes(*output.text), recorded.episodes());
}

std::vector<SleepEpisode> PowerLogReader::merged(std::vector<SleepEpisode> logged,
                                                 const std::vector<SleepEpisode>& recorded) {
    const std::size_t loggedCount = logged.size();
    for (const auto& r : recorded) {
        bool known = false;
        // Only the original logged entries are compared, so recorded episodes are never
        // deduplicated against each other: a logged wake at t drops a recorded wake at t+4 s but
        // not one at t+6 s.
        for (std::size_t i = 0; i < loggedCount && !known; ++i) {
            known = logged[i].kind == r.kind && std::fabs(logged[i].date.secondsSince(r.date)) <= sameWithin;
        }
        if (!known) logged.push_back(r);
    }
    // Stable, so at equal dates logged episodes stay ahead of recorded ones.
    std::stable_sort(logged.begin(), logged.end(), [](const auto& a, const auto& b) { return a.date < b.date; });
    return logged;
}

} // namespace vantorel
