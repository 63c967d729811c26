/*
 * Reads processes from a proc-style directory: pids from its numeric entries, CPU counters and
 * start ticks from each stat file, the owner from status, the executable from exe or cmdline, and
 * the cgroup from cgroup. Stat files stay open in statFiles_, and listPIDs closes those of pids it
 * no longer lists. Start times become wall dates through the boot time from the root stat file.
 * That boot time is read again only when the clock's wall-minus-elapsed offset drifts by a second
 * or more.
 */
#include "core/platform/linux/LinuxProcessTable.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <charconv>
#include <cstring>
#include <limits>

#include "core/platform/linux/ProcCgroup.h"

namespace vantorel {

namespace {

// Finds the "btime" line of the root stat file, the boot time in seconds since 1970; the line must
// follow a newline, so it is never matched as the first line.
std::optional<std::int64_t> readBootTime(const RootDir& root) {
    const auto text = root.read("stat", 1 << 20);
    if (!text) return std::nullopt;
    const auto at = text->find("\nbtime ");
    if (at == std::string::npos) return std::nullopt;
    const char* begin = text->data() + at + 7;
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(begin, text->data() + text->size(), value);
    if (ec != std::errc() || end == begin) return std::nullopt;
    return value;
}

// Takes the first number after "Uid:", the real uid; the ids that follow it on that line are
// ignored.
std::optional<std::uint32_t> realUID(std::string_view status) {
    const auto at = status.find("\nUid:");
    if (at == std::string_view::npos) return std::nullopt;
    auto rest = status.substr(at + 5);
    const auto start = rest.find_first_not_of(" \t");
    if (start == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(start);
    std::uint32_t uid = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), uid);
    if (ec != std::errc() || end == rest.data()) return std::nullopt;
    return uid;
}

} // namespace

LinuxProcessTable::LinuxProcessTable(std::filesystem::path procRoot, long ticksPerSecond, const Clock& clock)
    : root_(std::move(procRoot)), ticksPerSecond_(ticksPerSecond > 0 ? ticksPerSecond : ::sysconf(_SC_CLK_TCK)),
      clock_(clock) {
    // When both the given value and sysconf fail, 100 ticks per second are used.
    if (ticksPerSecond_ <= 0) ticksPerSecond_ = 100;
    refreshBootTime();
    buffer_.reserve(1024);
}

void LinuxProcessTable::refreshBootTime() {
    const std::int64_t offset =
        clock_.now().millis() - std::chrono::duration_cast<std::chrono::milliseconds>(clock_.elapsed()).count();
    // The offset is wall time minus elapsed time; e.g. a wall clock stepped forward by 5 s moves
    // it by 5000 ms and causes a reread, while drift under a second does not.
    if (bootTimeSeconds_ && bootReadAtOffsetMS_ && std::llabs(offset - *bootReadAtOffsetMS_) < 1000) return;
    bootTimeSeconds_ = readBootTime(root_);
    bootReadAtOffsetMS_ = offset;
}

std::vector<std::int32_t> LinuxProcessTable::listPIDs() {
    auto pids = root_.numericEntries(".");
    std::vector<bool> listed;
    std::int32_t highest = 0;
    for (const auto pid : pids) highest = std::max(highest, pid);
    // A table indexed by pid, sized to the highest listed pid plus one; negative pids are never
    // marked.
    listed.assign(static_cast<std::size_t>(highest) + 1, false);
    for (const auto pid : pids) {
        if (pid >= 0) listed[static_cast<std::size_t>(pid)] = true;
    }
    // Stat files of pids missing from this listing are closed.
    statFiles_.retain([&](std::uint64_t pid) { return pid < listed.size() && listed[pid]; });
    return pids;
}

std::optional<ProcStat> LinuxProcessTable::stat(std::int32_t pid) {
    if (pid < 0) return std::nullopt;
    char relative[32];
    // Six bytes are kept free after the digits for "/stat" and its terminator; e.g. 1234 becomes
    // "1234/stat".
    const auto [end, ec] = std::to_chars(relative, relative + sizeof relative - 6, pid);
    (void)ec;
    std::memcpy(end, "/stat", 6);
    if (!statFiles_.read(static_cast<std::uint64_t>(pid), root_.fd(), relative, buffer_, 4096)) return std::nullopt;
    auto parsed = ProcStat::parse(buffer_);
    // A recycled directory must describe the pid we asked for.
    if (!parsed || parsed->pid != pid) return std::nullopt;
    return parsed;
}

std::uint64_t LinuxProcessTable::ticksToNS(std::uint64_t ticks) const {
    // At 100 ticks per second each tick is 10,000,000 ns; the product saturates instead of
    // wrapping.
    const auto perTick = static_cast<std::uint64_t>(1'000'000'000 / ticksPerSecond_);
    if (ticks > std::numeric_limits<std::uint64_t>::max() / perTick) return std::numeric_limits<std::uint64_t>::max();
    return ticks * perTick;
}

std::optional<ProcessCounters> LinuxProcessTable::counters(std::int32_t pid) {
    auto s = stat(pid);
    if (!s) return std::nullopt;
    // User plus system ticks, saturating at the maximum.
    const auto ticks = s->utimeTicks > std::numeric_limits<std::uint64_t>::max() - s->stimeTicks
                           ? std::numeric_limits<std::uint64_t>::max()
                           : s->utimeTicks + s->stimeTicks;
    return ProcessCounters{ticksToNS(ticks), s->startTicks, s->ppid, std::move(s->comm)};
}

std::optional<std::string> LinuxProcessTable::executablePath(std::int32_t pid) {
    const auto dir = std::to_string(pid);
    if (auto target = root_.readLink(dir + "/exe")) {
        constexpr std::string_view deleted = " (deleted)";
        // A deleted executable keeps its old path, which is reported without the suffix; an empty
        // or relative target falls through to cmdline.
        if (target->ends_with(deleted)) target->resize(target->size() - deleted.size());
        if (!target->empty() && target->front() == '/') return target;
    }
    // exe is private to the owner; cmdline is not. Kernel threads have none.
    std::string cmdline;
    if (!root_.read(dir + "/cmdline", cmdline, 4096) || cmdline.empty() || cmdline.front() != '/') return std::nullopt;
    // Only argv[0] is kept, up to its first NUL; e.g. "/usr/bin/x\0--flag\0" gives "/usr/bin/x".
    cmdline.resize(std::min(cmdline.find('\0'), cmdline.size()));
    return cmdline;
}

std::optional<ProcessInfo> LinuxProcessTable::info(std::int32_t pid) {
    const auto s = stat(pid);
    if (!s) return std::nullopt;
    std::string status;
    if (!root_.read(std::to_string(pid) + "/status", status, 16 * 1024)) return std::nullopt;
    const auto uid = realUID(status);
    refreshBootTime();
    if (!uid || !bootTimeSeconds_) return std::nullopt;
    // Both figures come from files: a start that overflows or falls outside
    // any real date gives no info rather than a wrapped one.
    const std::uint64_t sinceBoot = s->startTicks / static_cast<std::uint64_t>(ticksPerSecond_);
    std::int64_t start = 0, ms = 0;
    if (sinceBoot > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) ||
        __builtin_add_overflow(*bootTimeSeconds_, static_cast<std::int64_t>(sinceBoot), &start) ||
        __builtin_mul_overflow(start, std::int64_t{1000}, &ms))
        return std::nullopt;
    const auto startedAt = Instant::fromDecodedMillis(ms);
    if (!startedAt) return std::nullopt;
    return ProcessInfo{s->ppid, *uid, *startedAt};
}

std::optional<std::string> LinuxProcessTable::cgroupPath(std::int32_t pid) {
    std::string content;
    if (!root_.read(std::to_string(pid) + "/cgroup", content, 16 * 1024)) return std::nullopt;
    return ProcCgroup::unifiedPath(content);
}

} // namespace vantorel
