#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/domain/ProcessEnergy.h"
#include "core/pipeline/EnergyImpactGroupingServiceProtocol.h"
#include "core/platform/BundleInfoReader.h"
#include "core/platform/RunningApplication.h"

namespace vantorel {

// Folds processes into application groups: everything inside one application
// bundle (or owned by one) together, the operating system in one group, the
// device simulator in another, the rest by bundle identifier, parent, name or
// alone. Keeps no grouping state; application names are asked of the bundle
// reader at every call, so a renamed application shows its new name next time.
class EnergyImpactGroupingService final : public EnergyImpactGroupingServiceProtocol {
public:
    // Without a reader no bundle can be opened: names come from the paths.
    explicit EnergyImpactGroupingService(std::shared_ptr<const BundleInfoReader> bundles = nullptr);

    std::vector<GroupEnergyImpact> group(const std::vector<ProcessEnergyImpact>& consumers) const override;

    // Whether a process belongs in the system group: its flag, except for the
    // simulator's processes (owner's bundle identifier first, then its own).
    static bool isSystemBucket(bool isSystem, const std::optional<std::string>& bundleID,
                               const std::optional<std::string>& ownerBundleID);
    static bool isSystemBucket(const ProcessEnergy& process);

    // The outermost application bundle (first component ending ".app") of a
    // path, or else the path itself when it names a desktop entry (".desktop").
    static std::optional<std::string> appBundlePath(const std::optional<std::string>& path);
    // The bundle's display name, else its name, else its file name without
    // ".app" (or ".desktop").
    std::string appName(const std::string& bundlePath) const;
    // The title of a launched application's group: its bundle's (desktop
    // entry's) name, else the last part of its identifier.
    std::string applicationName(const RunningApplication& application) const;

private:
    struct GroupKey {
        // In order of precedence.
        enum class Kind { simulator, system, appPath, bundle, parent, name, process };
        Kind kind = Kind::process;
        std::string text{};
        std::int32_t number = 0;

        bool operator==(const GroupKey&) const = default;
        struct Hash {
            std::size_t operator()(const GroupKey& key) const;
        };
    };

    static GroupKey keyOf(const ProcessEnergyImpact& process);
    static std::string makeID(const GroupKey& key);
    std::string makeTitle(const GroupKey& key, const std::vector<ProcessEnergyImpact>& items) const;

    std::shared_ptr<const BundleInfoReader> bundles_;
};

} // namespace vantorel
