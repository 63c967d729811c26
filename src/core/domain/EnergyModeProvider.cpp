/*
 * Reads the power-profiles daemon's state file, turns its active profile into a small property
 * dictionary, and maps that dictionary to an EnergyMode. mode(bool) chains the two steps: profile
 * reads and parses the file, then the static rule decides.
 */
#include "core/domain/EnergyModeProvider.h"

#include <cmath>
#include <sstream>
#include <string>

#include "core/support/FileRead.h"

namespace vantorel {
namespace {

// A boolean counts as its own value. A number counts when its integer part is 1, so 1.7 is on and
// 2 is off. A missing key is off.
bool flagIsOne(const PropertyDictionary& profile, std::string_view key) {
    const PropertyValue* v = findProperty(profile, key);
    if (!v) return false;
    if (auto b = v->asBool()) return *b;
    auto n = v->asNumber();
    return n && std::trunc(*n) == 1.0;
}

// Strips spaces, tabs and carriage returns from both ends; all-blank input becomes empty.
std::string trimmed(std::string s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

} // namespace

// A root of "/" yields /var/lib/power-profiles-daemon/state.ini.
EnergyModeProvider::EnergyModeProvider(std::filesystem::path root)
    : stateFile_(std::move(root) / "var/lib/power-profiles-daemon/state.ini") {}

EnergyMode EnergyModeProvider::mode(const PropertyDictionary* profile, bool isLowPowerActive) {
    if (isLowPowerActive) return EnergyMode::low;
    if (!profile) return EnergyMode::automatic;
    if (flagIsOne(*profile, "LowPowerMode")) return EnergyMode::low;
    if (flagIsOne(*profile, "HighPowerMode")) return EnergyMode::high;
    return EnergyMode::automatic;
}

// The power source is unused because the daemon keeps one profile for every source. The read is
// capped at 64 KiB.
std::optional<PropertyDictionary> EnergyModeProvider::profile(bool /*isOnBattery*/) const {
    auto text = readFileCapped(stateFile_, 64 * 1024);
    if (!text) return std::nullopt;
    std::istringstream in(*text);
    std::string line, section;
    std::optional<std::string> active;
    while (std::getline(in, line)) {
        line = trimmed(line);
        // Lines starting with # or ; are comments.
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        if (line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            continue;
        }
        const auto eq = line.find('=');
        // Only Profile keys under [State] count, and a later one replaces an earlier one.
        if (section == "State" && eq != std::string::npos && trimmed(line.substr(0, eq)) == "Profile")
            active = trimmed(line.substr(eq + 1));
    }
    if (!active) return std::nullopt;
    PropertyDictionary profile;
    // Any other profile name gives an empty dictionary, which maps to automatic. A file with no
    // Profile gives nothing.
    if (*active == "power-saver") profile["LowPowerMode"] = 1;
    else if (*active == "performance") profile["HighPowerMode"] = 1;
    return profile;
}

EnergyMode EnergyModeProvider::mode(bool isOnBattery) const {
    const auto p = profile(isOnBattery);
    // The daemon's power-saver profile is the system-wide low-power switch and
    // already shows in the profile.
    return mode(p ? &*p : nullptr, false);
}

} // namespace vantorel
