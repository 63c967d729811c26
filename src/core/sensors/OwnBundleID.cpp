/*
 * Finds the process responsible for ownPID and returns the non-empty bundle identifier of the
 * running application with that pid, or none.
 */
#include "core/sensors/OwnBundleID.h"

namespace vantorel {

std::optional<std::string> OwnBundleID::read(ApplicationScopes& applications, std::int32_t ownPID) {
    const auto main = applications.responsiblePID(ownPID);
    if (!main) return std::nullopt;
    for (const auto& app : applications.runningApplications())
        if (app.pid == *main && app.bundleIdentifier && !app.bundleIdentifier->empty()) return app.bundleIdentifier;
    return std::nullopt;
}

} // namespace vantorel
