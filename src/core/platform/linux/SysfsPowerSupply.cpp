#include "core/platform/linux/SysfsPowerSupply.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>
#include <vector>

#include "core/support/FileRead.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kAttributeCap = 4096;

std::string_view trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

std::optional<std::string> readText(const fs::path& file) {
    auto raw = readFileCapped(file, kAttributeCap);
    if (!raw) return std::nullopt;
    auto t = trimmed(*raw);
    if (t.empty()) return std::nullopt;
    return std::string(t);
}

// A whole decimal number, optionally followed by the given unit ("mV").
std::optional<std::int64_t> parseInteger(std::string_view text, std::string_view unit = {}) {
    text = trimmed(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end == text.data()) return std::nullopt;
    std::string_view rest(end, static_cast<std::size_t>(text.data() + text.size() - end));
    if (!rest.empty() && rest != unit) return std::nullopt;
    return value;
}

std::optional<std::int64_t> readInteger(const fs::path& file, std::string_view unit = {}) {
    auto raw = readFileCapped(file, kAttributeCap);
    if (!raw) return std::nullopt;
    return parseInteger(*raw, unit);
}

std::optional<std::int64_t> positive(std::optional<std::int64_t> v) {
    return v && *v > 0 ? v : std::nullopt;
}
std::optional<std::int64_t> nonNegative(std::optional<std::int64_t> v) {
    return v && *v >= 0 ? v : std::nullopt;
}

struct Supply {
    std::string name;
    fs::path dir;
    std::string type;
};

std::vector<Supply> listSupplies(const fs::path& root) {
    std::vector<Supply> out;
    std::error_code ec;
    fs::directory_iterator it(root / "class" / "power_supply", ec);
    if (ec) return out;
    for (const auto& entry : it) {
        Supply s{entry.path().filename().string(), entry.path(), {}};
        if (auto type = readText(s.dir / "type")) s.type = *type;
        out.push_back(std::move(s));
    }
    std::sort(out.begin(), out.end(), [](const Supply& a, const Supply& b) { return a.name < b.name; });
    return out;
}

bool isAdapterType(std::string_view type) {
    return type == "Mains" || type == "USB" || type.starts_with("USB_");
}

std::optional<Supply> findBattery(const std::vector<Supply>& supplies) {
    for (const auto& s : supplies) {
        if (s.type != "Battery") continue;
        // Peripherals (mice, headsets) report scope Device; laptop batteries
        // say System or nothing at all.
        if (auto scope = readText(s.dir / "scope"); scope && *scope == "Device") continue;
        if (auto present = readInteger(s.dir / "present"); present && *present == 0) continue;
        return s;
    }
    return std::nullopt;
}

// Everything read from one battery directory, in the kernel's units.
struct BatteryReading {
    std::optional<std::string> status;
    std::optional<std::int64_t> capacity, cycleCount, temp;
    std::optional<std::int64_t> voltageNow, voltageMinDesign;         // µV
    std::optional<std::int64_t> currentNow, powerNow;                 // µA, µW (sign untrusted)
    std::optional<std::int64_t> chargeNow, chargeFull, chargeFullDesign; // µAh
    std::optional<std::int64_t> energyNow, energyFull, energyFullDesign; // µWh
    std::optional<std::int64_t> timeToEmpty, timeToFull;               // s

    bool energyUnits() const { return energyNow || energyFull || energyFullDesign; }

    static BatteryReading read(const fs::path& dir) {
        BatteryReading r;
        r.status = readText(dir / "status");
        r.capacity = nonNegative(readInteger(dir / "capacity"));
        r.cycleCount = positive(readInteger(dir / "cycle_count")); // 0 means the gauge does not know
        r.temp = readInteger(dir / "temp");
        r.voltageNow = positive(readInteger(dir / "voltage_now"));
        r.voltageMinDesign = positive(readInteger(dir / "voltage_min_design"));
        r.currentNow = readInteger(dir / "current_now");
        r.powerNow = readInteger(dir / "power_now");
        r.chargeNow = nonNegative(readInteger(dir / "charge_now"));
        r.chargeFull = positive(readInteger(dir / "charge_full"));
        r.chargeFullDesign = positive(readInteger(dir / "charge_full_design"));
        if (!r.chargeNow && !r.chargeFull && !r.chargeFullDesign) {
            r.energyNow = nonNegative(readInteger(dir / "energy_now"));
            r.energyFull = positive(readInteger(dir / "energy_full"));
            r.energyFullDesign = positive(readInteger(dir / "energy_full_design"));
        }
        r.timeToEmpty = positive(readInteger(dir / "time_to_empty_now"));
        r.timeToFull = positive(readInteger(dir / "time_to_full_now"));
        return r;
    }

    // Charge in mAh from a charge (µAh) or energy (µWh) figure. Energy is
    // divided by the present pack voltage, so that charge times voltage gives
    // back the gauge's watt-hours; without it, by the design voltage.
    std::optional<double> mAh(std::optional<std::int64_t> charge, std::optional<std::int64_t> energy) const {
        if (charge) return static_cast<double>(*charge) / 1000.0;
        if (!energy) return std::nullopt;
        const auto volts = voltageNow ? voltageNow : voltageMinDesign;
        if (!volts) return std::nullopt;
        return static_cast<double>(*energy) / static_cast<double>(*volts) * 1000.0;
    }
    std::optional<double> nowMAh() const { return mAh(chargeNow, energyNow); }
    std::optional<double> fullMAh() const { return mAh(chargeFull, energyFull); }
    std::optional<double> designMAh() const { return mAh(chargeFullDesign, energyFullDesign); }

    // Magnitudes of the pack's current (A) and power (W).
    std::optional<double> amps() const {
        if (currentNow) return std::fabs(static_cast<double>(*currentNow)) / 1e6;
        if (powerNow && voltageNow) return std::fabs(static_cast<double>(*powerNow)) / static_cast<double>(*voltageNow);
        return std::nullopt;
    }
    std::optional<double> watts() const {
        if (powerNow) return std::fabs(static_cast<double>(*powerNow)) / 1e6;
        if (currentNow && voltageNow)
            return std::fabs(static_cast<double>(*currentNow)) * static_cast<double>(*voltageNow) / 1e12;
        return std::nullopt;
    }

    bool charging() const { return status && *status == "Charging"; }
    bool discharging() const { return status && *status == "Discharging"; }

    // Hours until the stored amount reaches `target` at the present rate.
    std::optional<double> hoursTo(bool towardsFull) const {
        const bool energy = energyUnits();
        const auto now = energy ? energyNow : chargeNow;
        const auto full = energy ? energyFull : chargeFull;
        const auto rate = energy ? watts() : amps();
        if (!now || !rate || *rate <= 0) return std::nullopt;
        double amount = static_cast<double>(*now) / 1e6;
        if (towardsFull) {
            if (!full || *full <= *now) return std::nullopt;
            amount = static_cast<double>(*full - *now) / 1e6;
        }
        return amount / *rate;
    }
};

std::int64_t rounded(double v) { return static_cast<std::int64_t>(std::llround(v)); }

PropertyDictionary controllerProperties(const BatteryReading& r) {
    PropertyDictionary p;
    if (r.status) {
        p["IsCharging"] = r.charging();
        p["FullyCharged"] = *r.status == "Full";
    }
    const auto now = r.nowMAh();
    const auto full = r.fullMAh();
    if (r.capacity) {
        p["CurrentCapacity"] = *r.capacity;
        p["MaxCapacity"] = std::int64_t{100};
    } else if (now && full) {
        p["CurrentCapacity"] = rounded(*now);
        p["MaxCapacity"] = rounded(*full);
    }
    if (now) p["AppleRawCurrentCapacity"] = rounded(*now);
    if (full) p["NominalChargeCapacity"] = rounded(*full);
    if (auto design = r.designMAh()) p["DesignCapacity"] = rounded(*design);
    if (r.voltageNow) p["Voltage"] = rounded(static_cast<double>(*r.voltageNow) / 1000.0);
    if (auto a = r.amps()) {
        const double mA = *a * 1000.0;
        if (r.discharging()) p["Amperage"] = -rounded(mA);
        else if (r.charging()) p["Amperage"] = rounded(mA);
        else if (rounded(mA) == 0) p["Amperage"] = std::int64_t{0};
        // Otherwise (Full, Not charging, Unknown) the direction is not known.
    }
    if (r.cycleCount) p["CycleCount"] = *r.cycleCount;
    if (r.temp) p["Temperature"] = *r.temp * 10;
    return p;
}

struct Adapter {
    Supply supply;
    bool usb = false;
};

// Online adapters, USB ones first (they carry the charger's figures), then by name.
std::vector<Adapter> onlineAdapters(const std::vector<Supply>& supplies, bool* anyReadable) {
    std::vector<Adapter> out;
    for (const auto& s : supplies) {
        if (!isAdapterType(s.type)) continue;
        auto online = readInteger(s.dir / "online");
        if (!online) continue;
        if (anyReadable) *anyReadable = true;
        if (*online != 0) out.push_back({s, s.type != "Mains"});
    }
    std::stable_sort(out.begin(), out.end(), [](const Adapter& a, const Adapter& b) { return a.usb && !b.usb; });
    return out;
}

struct Pdo {
    std::int64_t index;
    std::int64_t maxMilliVolts;
    std::int64_t maxMilliAmps;
    bool fixed;
};

// Source capabilities of the charger on a port that is sinking power.
std::vector<Pdo> chargerProfiles(const fs::path& root) {
    std::vector<Pdo> out;
    std::error_code ec;
    const fs::path typec = root / "class" / "typec";
    fs::directory_iterator it(typec, ec);
    if (ec) return out;
    std::vector<std::string> ports;
    for (const auto& entry : it) {
        auto name = entry.path().filename().string();
        if (name.starts_with("port") && name.find('-') == std::string::npos) ports.push_back(name);
    }
    std::sort(ports.begin(), ports.end());
    for (const auto& port : ports) {
        auto role = readText(typec / port / "power_role");
        if (!role || role->find("[sink]") == std::string::npos) continue;
        const fs::path caps = typec / (port + "-partner") / "usb_power_delivery" / "source-capabilities";
        fs::directory_iterator pdos(caps, ec);
        if (ec) continue;
        for (const auto& entry : pdos) {
            const auto name = entry.path().filename().string();
            const auto colon = name.find(':');
            if (colon == std::string::npos) continue;
            auto index = parseInteger(std::string_view(name).substr(0, colon));
            if (!index) continue;
            const auto kind = std::string_view(name).substr(colon + 1);
            std::optional<std::int64_t> mV, mA;
            if (kind == "fixed_supply") {
                mV = readInteger(entry.path() / "voltage", "mV");
            } else if (kind == "variable_supply" || kind == "programmable_supply") {
                mV = readInteger(entry.path() / "maximum_voltage", "mV");
            } else {
                continue; // battery supplies state power only
            }
            mA = readInteger(entry.path() / "maximum_current", "mA");
            if (!mV || !mA || *mV <= 0 || *mA <= 0 || *mV > 60'000 || *mA > 10'000) continue;
            out.push_back({*index, *mV, *mA, kind == "fixed_supply"});
        }
        if (!out.empty()) break;
    }
    std::sort(out.begin(), out.end(), [](const Pdo& a, const Pdo& b) { return a.index < b.index; });
    return out;
}

} // namespace

struct SysfsPowerSupply::Scan {
    std::vector<Supply> supplies;
    std::optional<Supply> battery;
    std::optional<BatteryReading> reading;
    std::vector<Adapter> online;      // online adapters, USB first
    bool anyAdapterReadable = false;  // some adapter said online or offline
    // The charger's USB-PD offers, read the first time adapter details are asked for.
    mutable std::once_flag profilesOnce;
    mutable std::vector<Pdo> profiles;
};

SysfsPowerSupply::SysfsPowerSupply(fs::path sysfsRoot, std::chrono::milliseconds reuseFor)
    : root_(std::move(sysfsRoot)), reuseFor_(reuseFor) {}

SysfsPowerSupply::~SysfsPowerSupply() = default;

std::shared_ptr<const SysfsPowerSupply::Scan> SysfsPowerSupply::scan(bool fresh) const {
    std::lock_guard lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    if (!fresh && last_ && now - lastAt_ < reuseFor_) return last_;
    auto s = std::make_shared<Scan>();
    s->supplies = listSupplies(root_);
    s->battery = findBattery(s->supplies);
    if (s->battery) s->reading = BatteryReading::read(s->battery->dir);
    s->online = onlineAdapters(s->supplies, &s->anyAdapterReadable);
    last_ = s;
    lastAt_ = now;
    return s;
}

bool SysfsPowerSupply::exists() const { return scan(true)->battery.has_value(); }

std::optional<PropertyDictionary> SysfsPowerSupply::properties() const {
    auto s = scan(true);
    if (!s->reading) return std::nullopt;
    return controllerProperties(*s->reading);
}

PropertyDictionary SysfsPowerSupply::sourceDescription() const {
    PropertyDictionary d;
    auto s = scan(false);
    if (!s->reading) return d;
    const auto& r = *s->reading;
    if (s->anyAdapterReadable) {
        d["Power Source State"] = !s->online.empty() ? "AC Power" : "Battery Power";
    } else if (r.status && *r.status != "Unknown") {
        // No adapter to ask: the battery's own status tells the direction.
        d["Power Source State"] = r.discharging() ? "Battery Power" : "AC Power";
    }
    if (r.charging()) {
        std::optional<double> minutes;
        if (r.timeToFull) minutes = static_cast<double>(*r.timeToFull) / 60.0;
        else if (auto h = r.hoursTo(true)) minutes = *h * 60.0;
        if (minutes && std::isfinite(*minutes) && *minutes > 0 && *minutes < 1e6)
            d["Time to Full Charge"] = rounded(*minutes);
    }
    return d;
}

double SysfsPowerSupply::timeRemainingEstimate() const {
    auto s = scan(false);
    if (!s->reading) return kTimeRemainingUnlimited;
    const auto& r = *s->reading;
    if (!s->anyAdapterReadable && (!r.status || *r.status == "Unknown")) return kTimeRemainingUnknown;
    const bool onBattery = s->anyAdapterReadable ? s->online.empty() : r.discharging();
    if (!onBattery) return kTimeRemainingUnlimited;
    if (r.timeToEmpty) return static_cast<double>(*r.timeToEmpty);
    auto h = r.hoursTo(false);
    if (!h || !std::isfinite(*h) || *h <= 0 || *h > 1000) return kTimeRemainingUnknown;
    return *h * 3600.0;
}

std::optional<PropertyDictionary> SysfsPowerSupply::externalAdapterDetails() const {
    auto s = scan(false);
    if (s->online.empty()) return std::nullopt;
    const auto& chosen = s->online.front().supply;

    PropertyDictionary d;
    auto model = readText(chosen.dir / "model_name");
    d["Name"] = model ? *model : chosen.name;
    if (auto maker = readText(chosen.dir / "manufacturer")) d["Manufacturer"] = *maker;

    std::optional<std::int64_t> watts;
    std::call_once(s->profilesOnce, [&] { s->profiles = chargerProfiles(root_); });
    const auto& pdos = s->profiles;
    if (!pdos.empty()) {
        PropertyValue::Array menu;
        std::int64_t best = 0;
        for (const auto& p : pdos) {
            menu.push_back(PropertyDictionary{{"Index", p.index}, {"MaxVoltage", p.maxMilliVolts}, {"MaxCurrent", p.maxMilliAmps}});
            best = std::max(best, rounded(static_cast<double>(p.maxMilliVolts) * static_cast<double>(p.maxMilliAmps) / 1e6));
        }
        d["UsbHvcMenu"] = std::move(menu);
        if (best > 0) watts = best;
        // The active profile is the fixed one at the voltage the port runs at now.
        if (auto volts = positive(readInteger(chosen.dir / "voltage_now"))) {
            std::optional<std::int64_t> active;
            int matches = 0;
            for (const auto& p : pdos) {
                if (p.fixed && std::llabs(p.maxMilliVolts - *volts / 1000) <= 250) {
                    active = p.index;
                    ++matches;
                }
            }
            if (matches == 1) d["UsbHvcHvcIndex"] = *active;
        }
    }
    if (!watts) {
        auto vMax = positive(readInteger(chosen.dir / "voltage_max"));
        auto iMax = positive(readInteger(chosen.dir / "current_max"));
        if (vMax && iMax) {
            const auto w = rounded(static_cast<double>(*vMax) * static_cast<double>(*iMax) / 1e12);
            if (w > 0) watts = w;
        }
    }
    if (watts) d["Watts"] = *watts;
    return d;
}

} // namespace vantorel
