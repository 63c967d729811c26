#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantorel {

// The fields we use of one /proc/<pid>/stat line. The command name sits in
// parentheses and may itself hold spaces and ")", so the numbered fields are
// counted from the last ")".
struct ProcStat {
    std::int32_t pid = 0;
    std::string comm;
    char state = '?';
    std::int32_t ppid = 0;
    std::int32_t session = 0;
    std::uint64_t utimeTicks = 0;
    std::uint64_t stimeTicks = 0;
    std::uint64_t startTicks = 0;

    static std::optional<ProcStat> parse(std::string_view line);

    friend bool operator==(const ProcStat&, const ProcStat&) = default;
};

} // namespace vantorel
