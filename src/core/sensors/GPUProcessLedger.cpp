/*
 * Caches whether an accelerator exists after the first query, a negative answer included. Without
 * one, per-process times come back empty without asking the source.
 */
#include "core/sensors/GPUProcessLedger.h"

namespace vantorel {

GPUProcessLedger::GPUProcessLedger(GPUUsageSource& source) : source_(source) {}

bool GPUProcessLedger::isAvailable() {
    if (!available_) available_ = source_.hasAccelerator();
    return *available_;
}

std::map<std::int32_t, std::uint64_t> GPUProcessLedger::timeByPID(const std::vector<GPUUsageSource::Probe>& processes) {
    if (!isAvailable()) return {};
    return source_.timeByPID(processes);
}

} // namespace vantorel
