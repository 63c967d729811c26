/*
 * Sums each process's GPU engine time from the DRM fdinfo files of its open /dev/dri descriptors.
 * timeByPID keeps a Known record per pid and start ticks between calls. It rescans a process's
 * descriptors when the record is stale, or when the process moved and its descriptor count does
 * not confirm the last scan. Each call rebuilds known_ from the processes passed in, so records of
 * any other pids are dropped. A client id seen twice on the same device is booked once, to the
 * lowest pid that holds it.
 */
#include "core/platform/linux/LinuxDrmGPUUsage.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <set>

#include "core/platform/linux/DrmFdinfo.h"

namespace vantorel {

LinuxDrmGPUUsage::LinuxDrmGPUUsage(std::filesystem::path procRoot, std::filesystem::path sysRoot)
    : proc_(std::move(procRoot)), sys_(std::move(sysRoot)), countsDescriptors_(proc_.isProcfs()) {}

bool LinuxDrmGPUUsage::hasAccelerator() {
    for (const auto& name : sys_.list("class/drm")) {
        if (name.starts_with("card") || name.starts_with("renderD")) return true;
    }
    return false;
}

void LinuxDrmGPUUsage::rescan(std::int32_t pid, Known& known) {
    known.fds.clear();
    known.stale = false;
    known.checksSinceScan = 0;
    const auto dir = std::to_string(pid) + "/fd";
    // On procfs the fd directory's size is the number of open descriptors; elsewhere 0 marks the
    // count as unknown, which makes every move a full rescan.
    known.descriptorCount = countsDescriptors_ ? proc_.size(dir).value_or(0) : 0;
    for (const auto& name : proc_.list(dir)) {
        int fd = 0;
        const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), fd);
        // Only entries that are whole numbers are descriptors.
        if (ec != std::errc() || end != name.data() + name.size()) continue;
        const auto target = proc_.readLink(dir + "/" + name);
        if (target && target->starts_with("/dev/dri/")) known.fds.push_back(fd);
    }
    std::sort(known.fds.begin(), known.fds.end());
}

std::map<std::int32_t, std::uint64_t> LinuxDrmGPUUsage::timeByPID(const std::vector<Probe>& processes) {
    std::map<std::int32_t, std::uint64_t> out;
    std::map<std::int32_t, Known> next;
    // In pid order, so that a client shared by several processes is always
    // booked to the same one.
    std::vector<Probe> sorted = processes;
    std::sort(sorted.begin(), sorted.end(), [](const Probe& a, const Probe& b) { return a.pid < b.pid; });
    std::set<std::pair<std::string, std::uint64_t>> seenClients;
    for (const auto& p : sorted) {
        if (p.pid <= 0) continue;
        Known known;
        // A pid with different start ticks is a new process and starts from a fresh record, which
        // is stale by default.
        if (const auto it = known_.find(p.pid); it != known_.end() && it->second.startTicks == p.startTicks) {
            known = std::move(it->second);
        } else {
            known.startTicks = p.startTicks;
        }
        if (known.stale) {
            rescan(p.pid, known);
        } else if (p.moved) {
            // The same number of descriptors as at the last scan: the same
            // descriptors, most likely; a full look now and then catches a swap.
            bool same = false;
            // The count shortcut stands in for a scan at most rescanEvery - 1 times in a row; e.g.
            // with 16, the 16th check after a scan rescans no matter what.
            if (known.descriptorCount > 0 && ++known.checksSinceScan < rescanEvery) {
                same = proc_.size(std::to_string(p.pid) + "/fd") == known.descriptorCount;
            }
            if (!same) rescan(p.pid, known);
        }
        if (!known.fds.empty()) {
            const auto base = std::to_string(p.pid) + "/fdinfo/";
            std::uint64_t total = 0;
            bool any = false;
            for (const int fd : known.fds) {
                if (!proc_.read(base + std::to_string(fd), buffer_, 64 * 1024)) {
                    known.stale = true;  // closed since: look again next time
                    continue;
                }
                const auto info = DrmFdinfo::parse(buffer_);
                if (!info) {
                    known.stale = true;
                    continue;
                }
                // A client already counted for an earlier pid in this call is skipped here.
                if (info->clientID && !seenClients.insert({info->device, *info->clientID}).second) continue;
                any = true;  // a client without usage yet still counts, at 0
                // The sum saturates at the maximum instead of wrapping.
                total = info->engineNS > std::numeric_limits<std::uint64_t>::max() - total
                            ? std::numeric_limits<std::uint64_t>::max()
                            : total + info->engineNS;
            }
            // A process whose DRM descriptors all failed or were already counted gets no entry,
            // not a zero.
            if (any) out[p.pid] = total;
        }
        next.emplace(p.pid, std::move(known));
    }
    known_ = std::move(next);
    return out;
}

} // namespace vantorel
