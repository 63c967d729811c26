#pragma once

#include "core/platform/LinkLauncher.h"

namespace vantorel {

// Starts the program with posix_spawn in a session of its own, its standard
// streams on /dev/null, and reaps it on a detached thread when it ends.
class SpawnLinkLauncher final : public LinkLauncher {
public:
    bool isInstalled(const std::string& program) const override;
    bool launch(const std::string& program, const std::vector<std::string>& arguments) override;
};

} // namespace vantorel
