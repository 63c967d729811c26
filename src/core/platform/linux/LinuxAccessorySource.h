#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

#include "core/platform/AccessoryBatterySource.h"

namespace vantorel {

// Accessory batteries: power_supply devices of scope Device from sysfs, then
// what UPower adds (Bluetooth devices through BlueZ, for instance) from its
// text dump, without the supplies already read from sysfs. A device that
// reports charging is taken to be on its cable ("Transport" = "USB").
class LinuxAccessorySource final : public AccessoryBatterySource {
public:
    explicit LinuxAccessorySource(std::filesystem::path sysRoot = "/sys", std::string upowerProgram = "/usr/bin/upower");

    std::optional<std::vector<PropertyDictionary>> entries() override;

    // The sysfs supplies of scope Device; names of every supply seen go to `seen`.
    static std::vector<PropertyDictionary> sysfsEntries(const std::filesystem::path& sysRoot, std::set<std::string>* seen);
    // Devices of an "upower --dump" text that are not a power supply of the
    // machine and whose native path is not in `skip`.
    static std::vector<PropertyDictionary> parseUPowerDump(std::string_view text, const std::set<std::string>& skip);
    // "aa:bb:cc:dd:ee:ff" in either case.
    static bool isBluetoothAddress(std::string_view text);

private:
    std::filesystem::path sysRoot_;
    std::string upowerProgram_;
};

} // namespace vantorel
