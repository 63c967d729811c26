/*
 * Builds the key for one process within a window, and copies of a record with its energies scaled.
 */
#include "core/domain/ProcessEnergy.h"

namespace vantorel {

std::string ProcessEnergy::windowKey(const std::optional<std::string>& bundleID, const std::string& path,
                                     std::int32_t pid) {
    std::string key = bundleID ? *bundleID : path;
    key.push_back('\x01');
    key += std::to_string(pid);
    return key;
}

// Total and GPU energy scale separately; e.g. by 0.5 and gpuFactor 2 turn 4 Wh and 1 Wh into 2 Wh
// and 2 Wh.
ProcessEnergy ProcessEnergy::scalingEnergy(double by, double gpuFactor) const {
    ProcessEnergy copy = *this;
    copy.energyWh *= by;
    copy.gpuWh *= gpuFactor;
    return copy;
}

} // namespace vantorel
