/*
 * Reads powercap energy counters through a RootDir. copyChannels lists the zones below
 * class/powercap and keeps those whose directory name parses to a package index, recording each
 * one's channel name, package flag and wrap range. subscribe opens each zone's energy_uj and keeps
 * only the descriptors that answer one read. createSamples and cumulativeJoules reread them from
 * offset 0 through readZone, which keeps a per-zone offset so counts keep rising across wraps.
 * subscribe fills zones_ itself when copyChannels has not run.
 */
#include "core/platform/linux/LinuxRaplEnergyReport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <limits>

namespace vantorel {

namespace {

constexpr const char* base = "class/powercap/";

// Trailing newlines and spaces are dropped first, and then the whole rest must be digits:
// "12345\n" gives 12345, while "", "12a" or a value past the uint64 maximum give nullopt.
std::optional<std::uint64_t> parseUnsigned(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
    std::uint64_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

// "intel-rapl:0" -> 0, "intel-rapl:0:2" -> 0.
std::optional<int> packageIndex(std::string_view zone) {
    if (!zone.starts_with("intel-rapl:")) return std::nullopt;
    // Drops the 11 characters of the prefix, leaving the numbers after it.
    zone.remove_prefix(11);
    int n = 0;
    const auto [end, ec] = std::from_chars(zone.data(), zone.data() + zone.size(), n);
    // At least one digit must follow the prefix, so the bare prefix or a letter after it gives
    // nullopt.
    if (ec != std::errc() || end == zone.data()) return std::nullopt;
    // After the package number only the end of the name or a ':' may follow, so a trailing "3x" is
    // rejected.
    if (end != zone.data() + zone.size() && *end != ':') return std::nullopt;
    return n;
}

} // namespace

LinuxRaplEnergyReport::LinuxRaplEnergyReport(std::filesystem::path sysRoot) : sys_(std::move(sysRoot)) {}

LinuxRaplEnergyReport::~LinuxRaplEnergyReport() {
    for (auto& z : zones_) {
        if (z.fd >= 0) ::close(z.fd);
    }
}

// Unknown zone names pass through unchanged. Only DRAM channels carry the package number, so
// "dram" in package 1 becomes "DRAM1", while the package zones of all packages share one name.
std::string LinuxRaplEnergyReport::channelName(std::string_view zoneName, int package) {
    if (zoneName == "core") return "CPU Energy";
    if (zoneName == "uncore") return "GPU Energy";
    if (zoneName == "dram") return "DRAM" + std::to_string(package);
    if (zoneName.starts_with("package-")) return "Package Energy";
    if (zoneName == "psys") return "Platform Energy";
    return std::string(zoneName);
}

// Only checks that at least one zone directory name parses. No file is opened and zones_ is left
// untouched.
bool LinuxRaplEnergyReport::open() {
    for (const auto& name : sys_.list("class/powercap")) {
        if (packageIndex(name)) return true;
    }
    return false;
}

bool LinuxRaplEnergyReport::copyChannels(std::string_view) {
    zones_.clear();
    auto names = sys_.list("class/powercap");
    // Sorting makes the channel order the same on every call and puts a package directory ahead of
    // its own subzones.
    std::sort(names.begin(), names.end());
    for (const auto& zone : names) {
        const auto package = packageIndex(zone);
        if (!package) continue;
        const auto rel = base + zone;
        auto name = sys_.read(rel + "/name", 256);
        if (!name) continue;
        while (!name->empty() && (name->back() == '\n' || name->back() == ' ')) name->pop_back();
        // A zone with an unreadable or blank name file is skipped rather than given an empty
        // channel.
        if (name->empty()) continue;
        Zone z;
        z.relative = zone;
        z.channel = channelName(*name, *package);
        z.isPackage = name->starts_with("package-");
        // When max_energy_range_uj is missing or does not parse, range stays empty and readZone
        // never unwraps that zone.
        if (const auto range = sys_.read(rel + "/max_energy_range_uj", 64)) z.range = parseUnsigned(*range);
        zones_.push_back(std::move(z));
    }
    return !zones_.empty();
}

bool LinuxRaplEnergyReport::subscribe() {
    triedSubscribe_ = true;
    // Fills zones_ on first use. If that finds nothing, this returns false without touching
    // subscribed_.
    if (zones_.empty() && !copyChannels("Energy Model")) return false;
    bool any = false;
    for (auto& z : zones_) {
        // Zones opened by an earlier call are kept, so calling subscribe again only retries the
        // ones that failed.
        if (z.fd >= 0) {
            any = true;
            continue;
        }
        const auto path = sys_.path() / base / z.relative / "energy_uj";
        // No following a link at the last step, no blocking, regular files only.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
        if (fd < 0) continue;
        struct stat st{};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            continue;
        }
        z.fd = fd;
        // Readable by mode is not enough on some kernels: one read decides.
        if (!readZone(z)) {
            ::close(fd);
            // A zone that fails stays in zones_ with fd -1. createSamples skips it, and if it is a
            // package zone, cumulativeJoules returns nullopt.
            z.fd = -1;
            continue;
        }
        any = true;
    }
    // subscribed_ is true when at least one zone has a working descriptor.
    subscribed_ = any;
    return any;
}

std::optional<std::int64_t> LinuxRaplEnergyReport::readZone(Zone& z) {
    if (z.fd < 0) return std::nullopt;
    char buf[64];
    // pread at offset 0 rereads the same descriptor without seeking, and one byte of the 64 is
    // left spare.
    const ssize_t n = ::pread(z.fd, buf, sizeof buf - 1, 0);
    if (n <= 0) return std::nullopt;
    const auto raw = parseUnsigned(std::string_view(buf, static_cast<std::size_t>(n)));
    if (!raw) return std::nullopt;
    // Unwraps only when the count fell and the known range is at least the previous reading. With
    // range 1000 and last 990, a read of 5 raises offset to 1000 and returns 1005.
    if (z.last && *raw < *z.last && z.range && *z.range >= *z.last) {
        // Wrapped past the top of its range.
        z.offset = *z.range > std::numeric_limits<std::uint64_t>::max() - z.offset ? std::numeric_limits<std::uint64_t>::max()
                                                                                  : z.offset + *z.range;
    }
    z.last = raw;
    // The sum saturates at the uint64 maximum and is then clamped to the int64 maximum, so the
    // returned count never goes negative.
    const auto total = *raw > std::numeric_limits<std::uint64_t>::max() - z.offset ? std::numeric_limits<std::uint64_t>::max()
                                                                                    : *raw + z.offset;
    return static_cast<std::int64_t>(std::min<std::uint64_t>(total, std::numeric_limits<std::int64_t>::max()));
}

std::optional<std::vector<EnergyReport::Channel>> LinuxRaplEnergyReport::createSamples() {
    if (!subscribed_) return std::nullopt;
    std::vector<Channel> out;
    out.reserve(zones_.size());
    for (auto& z : zones_) {
        if (z.fd < 0) continue;
        // A failed read still yields a channel, with an empty value.
        out.push_back(Channel{z.channel, std::string("\u00B5J"), readZone(z)});
    }
    return out;
}

std::optional<double> LinuxRaplEnergyReport::cumulativeJoules() {
    // subscribe runs at most once from here, because it sets triedSubscribe_ even when it fails.
    if (!triedSubscribe_) subscribe();
    if (!subscribed_) return std::nullopt;
    double total = 0;
    bool any = false;
    for (auto& z : zones_) {
        // Only package zones count. A read of 2,500,000 µJ adds 2.5 J.
        if (!z.isPackage) continue;
        if (const auto uj = readZone(z)) {
            total += static_cast<double>(*uj) / 1e6;
            any = true;
        } else {
            return std::nullopt;  // a partial sum would look like a drop
        }
    }
    // If subscribed but without any package zone, there is no total.
    if (!any) return std::nullopt;
    return total;
}

} // namespace vantorel
