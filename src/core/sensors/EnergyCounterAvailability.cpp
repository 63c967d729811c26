/*
 * Answers only the one known key. It gives 1 when the first 4096 bytes of `self/stat` under the
 * proc root parse, 0 when they do not, and nothing when the file cannot be read.
 */
#include "core/sensors/EnergyCounterAvailability.h"

#include "core/platform/linux/ProcStat.h"
#include "core/support/FileRead.h"

namespace vantorel {

std::optional<std::int32_t> EnergyCounterAvailability::readInt32(std::string_view name,
                                                                 const std::filesystem::path& procRoot) {
    if (name != key) return std::nullopt;
    const auto stat = readFileCapped(procRoot / "self/stat", 4096);
    if (!stat) return std::nullopt;
    return ProcStat::parse(*stat) ? 1 : 0;
}

bool EnergyCounterAvailability::isAvailable(
    const std::function<std::optional<std::int32_t>(std::string_view)>& reading) {
    return reading(key).value_or(0) > 0;
}

} // namespace vantorel
