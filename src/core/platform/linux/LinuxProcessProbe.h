/*
 * Declares the Linux probe built on kill with signal 0.
 */
#pragma once

#include "core/platform/ProcessProbe.h"

namespace vantorel {

// kill(pid, 0).
class LinuxProcessProbe final : public ProcessProbe {
public:
    Result sendNullSignal(std::int32_t pid) override;
};

} // namespace vantorel
