#include "core/sensors/PowerLogReader.h"

#include "core/platform/linux/JournalPowerLogSource.h"
#include "core/sensors/PowerLogParser.h"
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

} // namespace vantorel
