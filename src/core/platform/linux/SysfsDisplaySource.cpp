/*
 * Reads the sysfs tree, "/sys" or a given root, for the panel backlight and the DRM connectors.
 * Backlight devices are ordered by their type file. The first one with a positive max_brightness
 * and a readable level supplies the reading. Connectors are parsed from the class/drm entry names
 * and their status, enabled and dpms attributes. Both isDisplayOn and externalDisplayCount work
 * from that connector list, and isDisplayOn falls back to the backlight's bl_power.
 */
#include "core/platform/linux/SysfsDisplaySource.h"

#include <algorithm>

#include "core/platform/linux/SysfsText.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

int typeRank(const std::optional<std::string>& type) {
    // Firmware interfaces know the panel; platform ones usually do; raw ones
    // drive the GPU register directly and are the last resort.
    if (type == "firmware") return 0;
    if (type == "platform") return 1;
    if (type == "raw") return 2;
    // A missing or unrecognised type ranks after all three known ones.
    return 3;
}

} // namespace

SysfsDisplaySource::SysfsDisplaySource(fs::path sysRoot) : root_(std::move(sysRoot)) {}

std::optional<fs::path> SysfsDisplaySource::preferredBacklight(Backlight* reading) const {
    struct Candidate {
        int rank;
        fs::path path;
    };
    std::vector<Candidate> candidates;
    for (const auto& dev : SysfsText::entries(root_ / "class" / "backlight"))
        candidates.push_back({typeRank(SysfsText::attr(dev / "type")), dev});
    // stable_sort keeps the order SysfsText::entries gave among devices of equal rank, so the
    // choice does not change between calls.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.rank < b.rank; });
    for (const auto& c : candidates) {
        const auto max = SysfsText::integer(c.path / "max_brightness");
        if (!max || *max <= 0) continue;
        // actual_brightness is tried first. brightness is read only when actual_brightness gives
        // no integer.
        auto value = SysfsText::integer(c.path / "actual_brightness");
        if (!value) value = SysfsText::integer(c.path / "brightness");
        if (!value) continue;
        if (reading) *reading = Backlight{static_cast<double>(*value), static_cast<double>(*max)};
        return c.path;
    }
    return std::nullopt;
}

std::optional<DisplaySource::Backlight> SysfsDisplaySource::backlight() {
    Backlight reading;
    if (!preferredBacklight(&reading)) return std::nullopt;
    return reading;
}

std::optional<std::string> SysfsDisplaySource::connectorType(const std::string& name) {
    if (name.rfind("card", 0) != 0) return std::nullopt;
    const auto first = name.find('-');
    const auto last = name.rfind('-');
    // For "card0-eDP-1", the first '-' is at 5 and the last at 9, giving "eDP". "card0-HDMI-A-1"
    // gives "HDMI-A". "card0" has no '-', and "card0-eDP" has only one, so both give nothing.
    if (first == std::string::npos || last <= first + 1) return std::nullopt;
    return name.substr(first + 1, last - first - 1);
}

bool SysfsDisplaySource::isBuiltInType(const std::string& type) {
    return type == "eDP" || type == "LVDS" || type == "DSI";
}

std::vector<SysfsDisplaySource::Connector> SysfsDisplaySource::connectors() const {
    std::vector<Connector> out;
    for (const auto& dev : SysfsText::entries(root_ / "class" / "drm")) {
        const auto name = dev.filename().string();
        const auto type = connectorType(name);
        if (!type) continue;
        Connector c;
        c.name = name;
        c.type = *type;
        c.connected = SysfsText::attr(dev / "status") == "connected";
        c.enabled = SysfsText::attr(dev / "enabled") == "enabled";
        const auto dpms = SysfsText::attr(dev / "dpms");
        // A connector without a dpms attribute counts as powered.
        c.dpmsOn = !dpms || *dpms == "On";
        out.push_back(std::move(c));
    }
    return out;
}

bool SysfsDisplaySource::isDisplayOn() {
    const auto all = connectors();
    const bool anyConnected = std::any_of(all.begin(), all.end(), [](const Connector& c) { return c.connected; });
    if (anyConnected)
        return std::any_of(all.begin(), all.end(),
                           [](const Connector& c) { return c.connected && c.enabled && c.dpmsOn; });
    // No DRM view of the screen: the panel's own power state, 4 being "powered down".
    if (const auto panel = preferredBacklight(nullptr)) return SysfsText::integer(*panel / "bl_power").value_or(0) != 4;
    return true;
}

int SysfsDisplaySource::externalDisplayCount() {
    int count = 0;
    for (const auto& c : connectors())
        if (c.connected && c.enabled && !isBuiltInType(c.type)) ++count;
    return count;
}

} // namespace vantorel
