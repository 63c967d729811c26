// Reads the battery and adapter the way the application does and prints the
// snapshot and the battery biography as JSON, with the display state and the
// batteries of accessories and the devices charging over USB.
//
//   battery_dump [sysfs-root] [--power-log FILE]      (default /sys)
//
// UPower, BlueZ and the journal are asked only for the real machine (root
// /sys); --power-log parses a recorded log file instead of the journal.
//
// Preferences are kept in memory: nothing of the user's is read or written.

#include <cstdio>
#include <iostream>
#include <string>

#include "core/platform/linux/BluetoothctlPairedDevices.h"
#include "core/platform/linux/LinuxAccessorySource.h"
#include "core/platform/linux/SysfsDisplaySource.h"
#include "core/platform/linux/SysfsPowerSupply.h"
#include "core/platform/linux/SysfsUsbDeviceSource.h"
#include "core/sensors/ConnectedDeviceProvider.h"
#include "core/sensors/DisplayStateProvider.h"
#include "core/sensors/PowerLogParser.h"
#include "core/sensors/PowerLogReader.h"
#include "core/support/FileRead.h"
#include "core/sensors/WirelessDeviceProvider.h"
#include "core/sensors/BatteryBiography.h"
#include "core/sensors/BatteryProvider.h"
#include "core/support/Clock.h"
#include "core/support/Json.h"
#include "core/support/Log.h"
#include "core/support/Preferences.h"

using namespace vantorel;

namespace {

// An absent value becomes JSON null and a present one its own value, so every key appears in the
// output whether or not it was read.
template <class T>
Json opt(const std::optional<T>& v) {
    return v ? Json(*v) : Json(nullptr);
}
// Chosen over the template for optional instants, writing them as ISO 8601 text with milliseconds.
Json opt(const std::optional<Instant>& v) { return v ? Json(v->iso8601Millis()) : Json(nullptr); }

// Any mode other than low and high falls to the default and is written as automatic.
const char* modeName(EnergyMode m) {
    switch (m) {
    case EnergyMode::low: return "low";
    case EnergyMode::high: return "high";
    default: return "automatic";
    }
}

// One key per snapshot field; the health, adapterPassport and charger blocks become nested objects
// when present and null otherwise, so a reader can tell a missing block from an empty one.
Json snapshotJson(const BatterySnapshot& s) {
    Json j = Json::object();
    j["snapshotID"] = s.snapshotID.text();
    j["timestamp"] = s.timestamp.iso8601Millis();
    j["power"] = opt(s.power);
    j["chargePercent"] = s.chargePercent;
    j["dischargeRate"] = opt(s.dischargeRate);
    j["timeRemainingMin"] = opt(s.timeRemainingMin);
    j["isOnBattery"] = opt(s.isOnBattery);
    j["packWatts"] = opt(s.packWatts);
    j["isFullyCharged"] = opt(s.isFullyCharged);
    j["timeToFullMin"] = opt(s.timeToFullMin);
    j["remainingWh"] = opt(s.remainingWh);
    j["rawRemainingWh"] = opt(s.rawRemainingWh);
    j["rawRemainingMAh"] = opt(s.rawRemainingMAh);
    j["fullChargeMAh"] = opt(s.fullChargeMAh);
    j["uptime"] = s.uptime;
    if (s.health) {
        j["health"] = {{"maxCapacityPercent", s.health->maxCapacityPercent},
                       {"cycleCount", opt(s.health->cycleCount)},
                       {"temperatureCelsius", opt(s.health->temperatureCelsius)},
                       {"conditionLabel", s.health->conditionLabel},
                       {"conditionBasis", s.health->conditionBasis}};
    } else {
        j["health"] = nullptr;
    }
    j["adapterWatts"] = opt(s.adapterWatts);
    if (s.adapterPassport) {
        j["adapterPassport"] = {{"name", s.adapterPassport->name},
                                {"manufacturer", opt(s.adapterPassport->manufacturer)},
                                {"watts", s.adapterPassport->watts},
                                {"bestProfileWatts", opt(s.adapterPassport->bestProfileWatts)},
                                {"activeProfileWatts", opt(s.adapterPassport->activeProfileWatts)}};
    } else {
        j["adapterPassport"] = nullptr;
    }
    j["systemLoadWatts"] = opt(s.systemLoadWatts);
    j["adapterDeliveredWatts"] = opt(s.adapterDeliveredWatts);
    j["measuredSince"] = opt(s.measuredSince);
    if (s.charger) {
        j["charger"] = {{"notChargingReason", s.charger->notChargingReason},
                        {"inhibitReason", s.charger->inhibitReason},
                        {"slowChargingReason", s.charger->slowChargingReason},
                        {"thermallyLimitedSeconds", s.charger->thermallyLimitedSeconds},
                        {"chargingCurrentMA", s.charger->chargingCurrentMA}};
    } else {
        j["charger"] = nullptr;
    }
    j["energyMode"] = modeName(s.energyMode);
    return j;
}

// `now` is used for the lifetime in months; main passes the same instant it fetched the snapshot
// with, so both parts describe one moment.
Json biographyJson(const BatteryBiography& b, Instant now) {
    Json j = Json::object();
    j["cycleCount"] = opt(b.cycleCount);
    j["healthPercent"] = opt(b.healthPercent);
    j["designCapacity"] = opt(b.designCapacity);
    j["nominalCapacity"] = opt(b.nominalCapacity);
    j["measuredCapacity"] = opt(b.measuredCapacity);
    j["averageTemperature"] = opt(b.averageTemperature);
    j["maximumTemperature"] = opt(b.maximumTemperature);
    j["totalOperatingHours"] = opt(b.totalOperatingHours);
    j["firstUsedAt"] = opt(b.firstUsedAt);
    j["designCycleCount"] = opt(b.designCycleCount);
    j["minimumTemperature"] = opt(b.minimumTemperature);
    j["dailyMaxSoc"] = opt(b.dailyMaxSoc);
    j["dailyMinSoc"] = opt(b.dailyMinSoc);
    j["cellDisconnectCount"] = opt(b.cellDisconnectCount);
    j["permanentFailureStatus"] = opt(b.permanentFailureStatus);
    // The histogram is written as its bare array of hours per band.
    j["chargeHistogram"] = b.chargeHistogram ? Json(b.chargeHistogram->bandHours) : Json(nullptr);
    if (b.lastShutdown) {
        j["lastShutdown"] = {{"displayedPercent", b.lastShutdown->displayedPercent},
                             {"packVolts", b.lastShutdown->packVolts},
                             {"temperatureCelsius", b.lastShutdown->temperatureCelsius},
                             {"happenedAt", b.lastShutdown->happenedAt.iso8601Millis()}};
    } else {
        j["lastShutdown"] = nullptr;
    }
    // These keys come from the biography's own methods, not stored fields, so the dump shows what
    // is derived from the raw values above.
    j["systemHealthPercent"] = opt(b.systemHealthPercent());
    j["lifetimeMonths"] = opt(b.lifetimeMonths(now));
    j["hasFault"] = b.hasFault();
    j["hasAnything"] = b.hasAnything();
    return j;
}

// Raw backlight readings go next to the bucket and keys derived from them, so the classification
// can be checked against its inputs.
Json displayJson(const DisplayState& d) {
    return {{"backlightMicroAmps", opt(d.backlightMicroAmps)},
            {"backlightMaxMicroAmps", opt(d.backlightMaxMicroAmps)},
            {"isDisplayOn", d.isDisplayOn},
            {"externalDisplayCount", d.externalDisplayCount},
            {"brightnessBucket", d.brightnessBucket()},
            {"key", d.key()},
            {"regressionKey", d.regressionKey()},
            {"isUnfamiliar", d.isUnfamiliar()}};
}

// Each device uses its shared encoding with `measuredAt` dropped, so two dumps of the same devices
// differ only where the devices do.
Json devicesJson(const std::vector<WirelessDevice>& list) {
    Json out = Json::array();
    for (const auto& d : list) {
        Json j = encode(d);
        j.erase("measuredAt");
        out.push_back(std::move(j));
    }
    return out;
}

// Watts are computed by each device from its reading and written next to the milliamps.
Json chargingJson(const std::vector<ConnectedDevice>& list) {
    Json out = Json::array();
    for (const auto& d : list) out.push_back({{"name", d.name}, {"milliamps", d.milliamps}, {"watts", d.watts()}});
    return out;
}

// Kinds and wake reasons are written as their text names rather than numbers.
Json episodesJson(const std::vector<SleepEpisode>& list) {
    Json out = Json::array();
    for (const auto& e : list)
        out.push_back({{"id", e.id},
                       {"date", e.date.iso8601Millis()},
                       {"kind", EnumText<SleepEpisode::Kind>::toText(e.kind)},
                       {"seconds", opt(e.seconds)},
                       {"chargePercent", opt(e.chargePercent)},
                       {"onBattery", opt(e.onBattery)},
                       {"reason", EnumText<SleepEpisode::WakeReason>::toText(e.reason)},
                       {"requester", opt(e.requester)}});
    return out;
}

} // namespace

// Any argument that is not an option replaces the root, so the last one given wins.
int main(int argc, char** argv) {
    std::string root = "/sys";
    std::optional<std::string> powerLog;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--power-log" && i + 1 < argc) {
            powerLog = argv[++i];
            continue;
        }
        if (arg == "-h" || arg == "--help") {
            std::cout << "usage: battery_dump [sysfs-root] [--power-log FILE]   (default /sys)\n";
            return 0;
        }
        root = arg;
    }
    // Only warnings and above are logged during the dump.
    setLogLevel(spdlog::level::warn);

    SysfsPowerSupply sysfs(root);
    MemoryPreferences defaults;
    auto& clock = SystemClock::shared();
    // The one SysfsPowerSupply serves as both source arguments of the provider.
    BatteryProvider provider(defaults, sysfs, sysfs, clock);

    Json out = Json::object();
    out["sysfsRoot"] = root;
    out["hasBattery"] = provider.hasBattery();
    const Instant now = clock.now();
    // A fetch is only tried when a battery exists; status then separates no battery, a fetch that
    // produced nothing, and a good reading.
    auto snapshot = provider.hasBattery() ? provider.fetch(now, Uuid::random()) : std::nullopt;
    out["status"] = !provider.hasBattery() ? "no battery" : snapshot ? "ok" : "no reading";
    out["snapshot"] = snapshot ? snapshotJson(*snapshot) : Json(nullptr);
    out["biography"] = biographyJson(BatteryBiography::read(sysfs), now);

    // Only the exact text "/sys" counts as the real machine; for any other root the upower and
    // bluetoothctl paths passed below are empty.
    const bool realMachine = root == "/sys";
    SysfsDisplaySource display(root);
    out["display"] = displayJson(DisplayStateProvider::current(display));
    WirelessDeviceProvider wireless(
        std::make_shared<LinuxAccessorySource>(root, realMachine ? "/usr/bin/upower" : ""),
        std::make_shared<BluetoothctlPairedDevices>(realMachine ? "/usr/bin/bluetoothctl" : ""));
    out["wirelessDevices"] = devicesJson(wireless.devices());
    if (powerLog) {
        // The file is read up to 64 << 20 bytes (64 MiB); when no text comes back the episodes are
        // null rather than an empty list.
        const auto text = readFileCapped(*powerLog, 64 << 20);
        out["sleepEpisodes"] = text ? episodesJson(PowerLogParser::episodes(*text)) : Json(nullptr);
    } else {
        // Without a log file the journal is read only for the real machine, so a recorded tree
        // never mixes with this machine's history.
        out["sleepEpisodes"] = realMachine ? episodesJson(PowerLogReader::episodes()) : Json(nullptr);
    }
    out["chargingDevices"] = chargingJson(ConnectedDeviceProvider(std::make_shared<SysfsUsbDeviceSource>(root)).chargingDevices());
    // Non-finite numbers have no JSON form, so they are scrubbed before the tree is printed.
    scrubNonFinite(out);
    std::cout << out.dump(2) << "\n";
    return 0;
}
