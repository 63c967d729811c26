#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/domain/ProcessEnergyColumn.h"

namespace vantorel {

// One process's share of an energy window.
struct ProcessEnergy {
    std::int32_t pid = 0;
    std::int32_t ppid = 0;
    std::optional<std::string> bundleID{};
    std::string path{};
    std::optional<std::string> ownerPath{};     // the application a helper serves
    std::optional<std::string> ownerBundleID{};
    bool isSystem = false;
    double energyWh = 0;
    double gpuWh = 0;
    // When the process started (clock ticks since boot), so that a later
    // process under the same pid is never taken for it; 0 when unknown.
    std::int64_t startTicks = 0;

    // Inside a stored window's list every missing key takes the default above.
    static constexpr bool tolerantDecoding = true;

    // The consumer across windows: bundle identifier, else path.
    const std::string& key() const { return bundleID ? *bundleID : path; }
    // Bundle identifier or path, U+0001, decimal pid: one process within a window.
    static std::string windowKey(const std::optional<std::string>& bundleID, const std::string& path, std::int32_t pid);
    std::string windowKey() const { return windowKey(bundleID, path, pid); }
    ProcessEnergy scalingEnergy(double by, double gpuFactor) const;

    bool operator==(const ProcessEnergy&) const = default;

    template <class V, class Self>
    static void fields(V& v, Self& r) {
        v("pid", r.pid);
        v("ppid", r.ppid);
        v("bundleID", r.bundleID);
        v("path", r.path);
        v("ownerPath", r.ownerPath);
        v("ownerBundleID", r.ownerBundleID);
        v("isSystem", r.isSystem);
        v("energyWh", r.energyWh);
        v("gpuWh", r.gpuWh);
        v("startTicks", r.startTicks);
    }
};

} // namespace vantorel
