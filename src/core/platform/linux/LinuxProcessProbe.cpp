/*
 * Checks whether a pid exists and may be signalled by sending signal 0, then sorts kill's errno
 * into the probe's results.
 */
#include "core/platform/linux/LinuxProcessProbe.h"

#include <cerrno>
#include <csignal>

namespace vantorel {

ProcessProbe::Result LinuxProcessProbe::sendNullSignal(std::int32_t pid) {
    // 0 and negative pids would address whole process groups.
    if (pid <= 0) return Result::failed;
    if (::kill(static_cast<pid_t>(pid), 0) == 0) return Result::delivered;
    // EPERM means the process exists but this process may not signal it.
    switch (errno) {
    case EPERM:
        return Result::notPermitted;
    case ESRCH:
        return Result::noSuchProcess;
    default:
        return Result::failed;
    }
}

} // namespace vantorel
