// A power_supply tree (one battery, one adapter, one charger port) whose
// attribute files hold the fuzz input.
#include <iterator>

#include "FuzzTree.h"
#include "core/platform/linux/SysfsPowerSupply.h"

using namespace vantorel;

namespace {
// The order of these names decides which input piece fills which battery attribute file.
const char* const kBattery[] = {"type", "present", "status", "capacity", "charge_now", "charge_full",
                                "charge_full_design", "energy_now", "energy_full", "energy_full_design",
                                "current_now", "power_now", "voltage_now", "voltage_min_design", "cycle_count",
                                "temp", "time_to_empty_now", "manufacturer", "model_name", "scope"};
const char* const kAdapter[] = {"type", "online", "current_max", "voltage_max", "usb_type"};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::ScratchTree tree;
    constexpr std::size_t nBattery = std::size(kBattery), nAdapter = std::size(kAdapter);
    // Twenty battery pieces, five adapter pieces, then one each for uevent and the port's voltage:
    // 27 in all.
    const auto values = fuzz::pieces(data, size, nBattery + nAdapter + 2);
    std::map<std::string, std::string_view> files;
    // An empty piece leaves its attribute file out, so a missing attribute is exercised as well as
    // odd content.
    for (std::size_t i = 0; i < nBattery; ++i)
        if (!values[i].empty()) files[std::string("class/power_supply/BAT0/") + kBattery[i]] = values[i];
    for (std::size_t i = 0; i < nAdapter; ++i)
        if (!values[nBattery + i].empty())
            files[std::string("class/power_supply/ADP1/") + kAdapter[i]] = values[nBattery + i];
    // The uevent and voltage files are written even when empty.
    files["class/power_supply/BAT0/uevent"] = values[nBattery + nAdapter];
    files["class/typec/port0-partner/usb_power_delivery/source-capabilities/1:fixed_supply/voltage"] =
        values[nBattery + nAdapter + 1];
    // hold() returns the tree root, which the supply reads as its sysfs root.
    SysfsPowerSupply supply(tree.hold(files), std::chrono::milliseconds(0));
    (void)supply.exists();
    (void)supply.properties();
    (void)supply.sourceDescription();
    (void)supply.timeRemainingEstimate();
    (void)supply.externalAdapterDetails();
    return 0;
}
