/*
 * Treats each cgroup v2 directory as a coalition whose id is its inode, lists those coalitions
 * with their member counts, and reports their cumulative CPU time. list walks the hierarchy and
 * coalitionID resolves a pid's own cgroup. Both register the id's path through remember, and
 * usageWords answers only for ids registered that way. pathByID_ and idByOrder_ form a bounded
 * registry ordered by last registration. forget drops an id's path, its open cpu.stat and its
 * birth time together. Process counters come from LinuxProcessTable as nanoseconds of CPU time.
 */
#include "core/platform/linux/LinuxCgroupCoalitions.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <limits>

namespace vantorel {

namespace {

constexpr int maxCgroupDepth = 16;

// Returns the number after "key " on the first line that starts with the key; e.g. "usage_usec
// 1500" gives 1500. Because a space must follow the key, "usage_usec_x" does not match. A
// malformed number ends the search with nothing instead of looking further.
std::optional<std::uint64_t> cpuStatValue(std::string_view text, std::string_view key) {
    while (!text.empty()) {
        const auto eol = text.find('\n');
        const auto line = text.substr(0, eol);
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
        if (line.size() > key.size() && line.starts_with(key) && line[key.size()] == ' ') {
            const auto value = line.substr(key.size() + 1);
            std::uint64_t v = 0;
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
            if (ec != std::errc() || end != value.data() + value.size()) return std::nullopt;
            return v;
        }
    }
    return std::nullopt;
}

} // namespace

LinuxCgroupCoalitions::LinuxCgroupCoalitions(std::filesystem::path procRoot, std::filesystem::path cgroupRoot,
                                             std::size_t knownGroups)
    : processes_(std::move(procRoot)), cgroups_(std::move(cgroupRoot)), knownGroups_(std::max<std::size_t>(knownGroups, 1)) {}

void LinuxCgroupCoalitions::remember(std::uint64_t id, const std::string& relative) {
    // Registering an id again moves it to the newest order; e.g. with a limit of 2, registering A,
    // B, A, then C forgets B.
    if (auto it = pathByID_.find(id); it != pathByID_.end()) {
        idByOrder_.erase(it->second.order);
        it->second = Known{relative, nextOrder_};
    } else {
        pathByID_.emplace(id, Known{relative, nextOrder_});
    }
    idByOrder_.emplace(nextOrder_++, id);
    // Ids of groups long gone would pile up over a long run: the one
    // registered longest ago goes first.
    while (pathByID_.size() > knownGroups_) forget(idByOrder_.begin()->second);
}

void LinuxCgroupCoalitions::forget(std::uint64_t id) {
    const auto it = pathByID_.find(id);
    if (it == pathByID_.end()) return;
    idByOrder_.erase(it->second.order);
    pathByID_.erase(it);
    cpuStats_.close(id);
    birthByID_.erase(id);
}

std::filesystem::path LinuxCgroupCoalitions::defaultCgroupRoot() {
    std::error_code ec;
    // cgroup.controllers marks a v2 hierarchy mounted at that directory; when neither file is
    // found, /sys/fs/cgroup is still returned.
    if (std::filesystem::exists("/sys/fs/cgroup/cgroup.controllers", ec)) return "/sys/fs/cgroup";
    if (std::filesystem::exists("/sys/fs/cgroup/unified/cgroup.controllers", ec)) return "/sys/fs/cgroup/unified";
    return "/sys/fs/cgroup";
}

bool LinuxCgroupCoalitions::hasCoalitions() { return cgroups_.exists("cgroup.controllers"); }

std::vector<CoalitionSource::Listing> LinuxCgroupCoalitions::list() {
    std::vector<Listing> out;
    if (hasCoalitions()) walk(".", 0, out);
    return out;
}

void LinuxCgroupCoalitions::walk(const std::string& relative, int depth, std::vector<Listing>& out) {
    // A directory whose inode cannot be read is skipped together with its whole subtree.
    const auto id = cgroups_.inode(relative);
    if (!id) return;
    remember(*id, relative);
    std::uint32_t tasks = 0;
    if (const auto procs = cgroups_.read(relative + "/cgroup.procs", 1 << 22)) {
        // Members are counted as newline-terminated pids in cgroup.procs; an unreadable file gives
        // 0.
        for (const char c : *procs) tasks += c == '\n';
    }
    out.push_back(Listing{*id, tasks});
    // A group at the depth limit is still listed; only its children are left out.
    if (depth >= maxCgroupDepth) return;
    for (const auto& name : cgroups_.listDirectories(relative)) {
        // The root is "." and its children carry no "./" prefix, which matches the relative paths
        // coalitionID builds.
        walk(relative == "." ? name : relative + "/" + name, depth + 1, out);
    }
}

std::optional<CoalitionSource::UsageWords> LinuxCgroupCoalitions::usageWords(std::uint64_t cid) {
    const auto it = pathByID_.find(cid);
    if (it == pathByID_.end()) return std::nullopt;
    const std::string& path = it->second.path;
    // The identity check and the birth-time read happen only when this id's cpu.stat is not held
    // open.
    if (!cpuStats_.contains(cid)) {
        // The path must still name the same group: a removed group's path
        // (a restarted service) may hold a new one.
        if (cgroups_.inode(path) != cid) {
            forget(cid);
            return std::nullopt;
        }
        if (const auto born = cgroups_.birthNS(path)) birthByID_[cid] = *born;
    }
    // A failed read forgets the id, so later calls answer nothing until list or coalitionID
    // registers it again.
    if (!cpuStats_.read(cid, cgroups_.fd(), path + "/cpu.stat", buffer_, 16 * 1024)) {
        forget(cid);
        return std::nullopt;
    }
    const auto usage = cpuStatValue(buffer_, "usage_usec");
    if (!usage) return std::nullopt;
    UsageWords words{};
    // usage_usec is in microseconds; multiplying by 1000 gives nanoseconds, like processCounter,
    // and the result saturates at the maximum instead of wrapping.
    words[counterWord] = *usage > std::numeric_limits<std::uint64_t>::max() / 1000 ? std::numeric_limits<std::uint64_t>::max()
                                                                                  : *usage * 1000;
    if (const auto born = birthByID_.find(cid); born != birthByID_.end()) {
        // The group's age in ns, from its birth time to now, held at 0 if the clock reads earlier
        // than the birth.
        const auto age = nowNS() - born->second;
        words[2] = age > 0 ? static_cast<std::uint64_t>(age) : 0;
    }
    words[23] = 7;
    return words;
}

std::optional<std::uint64_t> LinuxCgroupCoalitions::coalitionID(std::int32_t pid) {
    const auto path = processes_.cgroupPath(pid);
    if (!path) return std::nullopt;
    // The root cgroup "/" maps to ".", as in walk; other paths lose their leading slash.
    const std::string relative = *path == "/" ? "." : path->substr(1);
    const auto id = cgroups_.inode(relative);
    if (!id) return std::nullopt;
    remember(*id, relative);
    return id;
}

std::vector<std::int32_t> LinuxCgroupCoalitions::livePIDs() {
    auto pids = processes_.listPIDs();
    std::erase(pids, 0);
    return pids;
}

std::optional<std::uint64_t> LinuxCgroupCoalitions::processCounter(std::int32_t pid) {
    const auto c = processes_.counters(pid);
    if (!c) return std::nullopt;
    return c->cpuTimeNS;
}

std::int64_t LinuxCgroupCoalitions::nowNS() const {
    if (fixedNowNS_) return *fixedNowNS_;
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace vantorel
