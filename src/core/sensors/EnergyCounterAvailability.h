#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

namespace vantorel {

// Whether per-process energy can be measured at all. Linux has no
// per-process energy counter; the sampler estimates it from CPU time, so the
// key "kern.pervasive_energy" reads 1 when /proc gives per-process CPU times.
struct EnergyCounterAvailability {
    static constexpr std::string_view key = "kern.pervasive_energy";

    // The value of a named kernel setting; nothing for an unknown name or a
    // failed read.
    static std::optional<std::int32_t> readInt32(std::string_view name, const std::filesystem::path& procRoot = "/proc");
    // True when the key reads greater than 0 (absent counts as 0).
    static bool isAvailable(const std::function<std::optional<std::int32_t>(std::string_view)>& reading =
                                [](std::string_view name) { return readInt32(name); });
};

} // namespace vantorel
