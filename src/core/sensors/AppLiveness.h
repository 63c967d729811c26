#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/platform/ApplicationScopes.h"
#include "core/platform/ProcessProbe.h"

namespace vantorel {

// Whether the application behind a row of the breakdown still runs. Reads
// the machine: call it from one thread at a time for a given pair of readers.
struct AppLiveness {
    // Bundle identifiers decide when any non-empty one is given: true when the
    // session runs an application with one of them. Only without them are the
    // pids probed: a pid > 0 that exists (ours or someone else's) means running.
    static bool isRunning(const std::vector<std::string>& bundleIDs, const std::vector<std::int32_t>& pids,
                          ApplicationScopes& applications, ProcessProbe& probe);
    // The same against one reading of the session's applications, so a list
    // of groups costs one reading.
    static bool isRunning(const std::vector<std::string>& bundleIDs, const std::vector<std::int32_t>& pids,
                          const std::vector<RunningApplication>& running, ProcessProbe& probe);
    // Whether the answer for these identifiers needs the session's applications.
    static bool needsApplications(const std::vector<std::string>& bundleIDs);
    // Whether one of the session's applications was launched from exactly
    // this bundle (desktop entry) path; applications without one never match.
    static bool isRunning(const std::string& bundlePath, const std::vector<RunningApplication>& running);
    static bool isRunning(const std::string& bundlePath, ApplicationScopes& applications);
};

} // namespace vantorel
