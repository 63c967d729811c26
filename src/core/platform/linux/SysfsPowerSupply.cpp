/*
 * Turns the sysfs power_supply and typec classes into power-source property dictionaries. Each
 * query goes through scan, which lists the supplies, keeps the present system batteries, reads
 * each into a BatteryReading in kernel units, finds the online adapters and merges the packs with
 * combine. The resulting snapshot is cached in last_ for reuseFor_ unless a fresh scan is
 * requested. Under mutex_, scan also records the clock time at which the gauge figures last
 * changed, which properties reports as UpdateTime. A charger's USB-PD profiles are read at most
 * once per snapshot, when adapter details are first requested.
 */
#include "core/platform/linux/SysfsPowerSupply.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>
#include <vector>

#include "core/support/CheckedRound.h"
#include "core/support/FileRead.h"

namespace vantorel {

namespace fs = std::filesystem;

// Named, not anonymous: the scan below, a member of the class, holds these.
namespace sysfs_supply {

// Every attribute file is read through readFileCapped with this limit in bytes.
constexpr std::size_t kAttributeCap = 4096;
// Above this a pack-watts figure is a misread, not a laptop.
constexpr double kMaxPackWatts = 500;

// Strips spaces, tabs, CR and LF at both ends. Input that is all blanks gives an empty view.
std::string_view trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

// An empty or all-blank file reads as absent, the same as a missing file, so callers need only one
// check.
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
    // from_chars does not accept a leading plus sign, so one is dropped here. A minus sign stays
    // and gives a negative value, which positive or nonNegative can filter later.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // end == data rejects text with no leading digits, such as an empty file or "mV" alone.
    if (ec != std::errc() || end == text.data()) return std::nullopt;
    std::string_view rest(end, static_cast<std::size_t>(text.data() + text.size() - end));
    // Anything after the digits must equal unit exactly. With unit "mV", both "5000mV" and "5000"
    // give 5000, but "5000 mV" fails because the inner space stays in rest. With no unit, any
    // trailing text fails.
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

// A missing class directory gives an empty list. A supply whose type cannot be read keeps an empty
// type, so it counts as neither a battery nor an adapter. Sorting by name, for example BAT0 before
// BAT1, fixes the pack order that later "front" and single-pack choices depend on.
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
    // Besides "Mains" and plain "USB", any "USB_" subtype such as "USB_PD" counts as an adapter,
    // and onlineAdapters marks it as USB.
    return type == "Mains" || type == "USB" || type.starts_with("USB_");
}

std::vector<Supply> findBatteries(const std::vector<Supply>& supplies) {
    std::vector<Supply> out;
    for (const auto& s : supplies) {
        if (s.type != "Battery") continue;
        // Peripherals (mice, headsets) report scope Device; laptop batteries
        // say System or nothing at all.
        if (auto scope = readText(s.dir / "scope"); scope && *scope == "Device") continue;
        // Only an explicit 0 in present drops a pack. A missing or unreadable present file keeps
        // it.
        if (auto present = readInteger(s.dir / "present"); present && *present == 0) continue;
        out.push_back(s);
    }
    return out;
}

// Everything read from one battery directory, in the kernel's units.
struct BatteryReading {
    std::optional<std::string> status;
    std::optional<std::int64_t> capacity, cycleCount, temp;
    std::optional<std::int64_t> voltageNow, voltageMinDesign, voltageMaxDesign; // µV
    std::optional<std::int64_t> currentNow, powerNow;                 // µA, µW (sign untrusted)
    std::optional<std::int64_t> chargeNow, chargeFull, chargeFullDesign; // µAh
    std::optional<std::int64_t> energyNow, energyFull, energyFullDesign; // µWh
    std::optional<std::int64_t> timeToEmpty, timeToFull;               // s

    // A pack counts as energy-based when any energy figure was read. read fills those figures only
    // when no charge figure exists, so now, full and design always use one unit set per pack.
    bool energyUnits() const { return energyNow || energyFull || energyFullDesign; }

    static BatteryReading read(const fs::path& dir) {
        BatteryReading r;
        r.status = readText(dir / "status");
        r.capacity = nonNegative(readInteger(dir / "capacity"));
        r.cycleCount = positive(readInteger(dir / "cycle_count")); // 0 means the gauge does not know
        // temp is kept as read, with no range filter. combine passes it on only for a single pack.
        r.temp = readInteger(dir / "temp");
        r.voltageNow = positive(readInteger(dir / "voltage_now"));
        r.voltageMinDesign = positive(readInteger(dir / "voltage_min_design"));
        r.voltageMaxDesign = positive(readInteger(dir / "voltage_max_design"));
        // current_now and power_now keep their sign and zero values. Only their magnitudes are
        // used later, and the direction comes from status and the adapter.
        r.currentNow = readInteger(dir / "current_now");
        r.powerNow = readInteger(dir / "power_now");
        r.chargeNow = nonNegative(readInteger(dir / "charge_now"));
        r.chargeFull = positive(readInteger(dir / "charge_full"));
        r.chargeFullDesign = positive(readInteger(dir / "charge_full_design"));
        // Energy files are read only when none of the three charge files gave a value, so a
        // reading never mixes charges with energies.
        if (!r.chargeNow && !r.chargeFull && !r.chargeFullDesign) {
            r.energyNow = nonNegative(readInteger(dir / "energy_now"));
            r.energyFull = positive(readInteger(dir / "energy_full"));
            r.energyFullDesign = positive(readInteger(dir / "energy_full_design"));
        }
        r.timeToEmpty = positive(readInteger(dir / "time_to_empty_now"));
        r.timeToFull = positive(readInteger(dir / "time_to_full_now"));
        return r;
    }

    // The pack's constant voltage (V), at which its energy figures become
    // charges: the present voltage moves with load and age, and a charge
    // derived from it would move too.
    std::optional<double> designVolts() const {
        // For example, 11400000 µV becomes 11.4 V.
        if (voltageMinDesign) return static_cast<double>(*voltageMinDesign) / 1e6;
        if (voltageMaxDesign) return static_cast<double>(*voltageMaxDesign) / 1e6;
        return std::nullopt;
    }
    std::optional<double> presentVolts() const {
        return voltageNow ? std::optional<double>(static_cast<double>(*voltageNow) / 1e6) : std::nullopt;
    }

    // Amounts in mAh or Wh, as the gauge counts them; a reading above the
    // full capacity counts as full.
    std::optional<double> now() const {
        auto v = energyUnits() ? energyNow : chargeNow;
        if (!v) return std::nullopt;
        // µAh / 1e3 gives mAh, and µWh / 1e3 / 1e3 gives Wh. For example, charge_now 3000000
        // becomes 3000 mAh, and energy_now 45000000 becomes 45 Wh.
        double amount = static_cast<double>(*v) / 1e3 / (energyUnits() ? 1e3 : 1.0);
        if (auto f = full()) amount = std::min(amount, *f);
        return amount;
    }
    std::optional<double> full() const {
        auto v = energyUnits() ? energyFull : chargeFull;
        if (!v) return std::nullopt;
        return static_cast<double>(*v) / 1e3 / (energyUnits() ? 1e3 : 1.0);
    }
    std::optional<double> design() const {
        auto v = energyUnits() ? energyFullDesign : chargeFullDesign;
        if (!v) return std::nullopt;
        return static_cast<double>(*v) / 1e3 / (energyUnits() ? 1e3 : 1.0);
    }

    // Magnitudes of the pack's current (A) and power (W); nothing for an
    // implausible figure.
    std::optional<double> amps() const {
        std::optional<double> a;
        // When current_now is missing, µW / µV gives amps directly because the micro prefixes
        // cancel. For example, 15000000 µW at 12000000 µV is 1.25 A.
        if (currentNow) a = std::fabs(static_cast<double>(*currentNow)) / 1e6;
        else if (powerNow && voltageNow) a = std::fabs(static_cast<double>(*powerNow)) / static_cast<double>(*voltageNow);
        // The amps are dropped whenever the pack's watts figure is implausible, even when they
        // came straight from current_now.
        if (!a || !plausibleWatts()) return std::nullopt;
        return a;
    }
    std::optional<double> rawWatts() const {
        if (powerNow) return std::fabs(static_cast<double>(*powerNow)) / 1e6;
        if (currentNow && voltageNow)
            return std::fabs(static_cast<double>(*currentNow)) / 1e6 * (static_cast<double>(*voltageNow) / 1e6);
        return std::nullopt;
    }
    bool plausibleWatts() const {
        auto w = rawWatts();
        // Having no watts figure at all counts as plausible. A NaN, an infinity or more than 500 W
        // does not.
        return !w || (std::isfinite(*w) && *w <= kMaxPackWatts);
    }
    std::optional<double> watts() const {
        if (!plausibleWatts()) return std::nullopt;
        return rawWatts();
    }

    bool charging() const { return status && *status == "Charging"; }
    bool discharging() const { return status && *status == "Discharging"; }
};

// Which way the charge flows in one pack. "Unknown", "Full" and "Not
// charging" are often reported while the pack drains with no adapter online;
// without a status file the adapter tells.
enum class Flow { in, out, unknown };

// An explicit Charging or Discharging status wins. Otherwise an adapter known to be offline means
// outflow whatever the status says. A pack with no status file and an online adapter counts as
// inflow. For example, "Full" with the adapter online stays unknown.
Flow flowOf(const BatteryReading& r, std::optional<bool> adapterOnline) {
    if (r.charging()) return Flow::in;
    if (r.discharging()) return Flow::out;
    if (adapterOnline == false) return Flow::out;
    if (!r.status && adapterOnline == true) return Flow::in;
    return Flow::unknown;
}

// Callers treat an absent result as having no value for that key or figure.
std::optional<std::int64_t> rounded(double v) { return checkedRound<std::int64_t>(v); }

// Every present system battery, seen as one: amounts summed, the voltage
// weighted by full capacity, the watts summed with their signs.
struct Combined {
    std::optional<bool> charging, fullyCharged;
    std::optional<double> percent;                 // 0..100, from the capacity files
    std::optional<double> nowMAh, fullMAh, designMAh;
    std::optional<double> nowWh, fullWh;           // energy-unit packs only
    std::optional<double> capacityVolts;           // V at which Wh became mAh
    std::optional<double> volts;                   // present, weighted
    std::optional<double> signedAmps, signedWatts; // + into the packs
    std::optional<std::int64_t> cycleCount, temp;
    std::optional<std::int64_t> timeToEmpty, timeToFull;
    bool anyCharging = false;
    bool onBattery = false; // known to be running from the packs
};

// One pack without the figure makes the whole sum absent rather than an undercount.
template <class F>
std::optional<double> sumOf(const std::vector<BatteryReading>& packs, F get) {
    double total = 0;
    for (const auto& p : packs) {
        auto v = get(p);
        if (!v) return std::nullopt;
        total += *v;
    }
    return total;
}

Combined combine(const std::vector<BatteryReading>& packs, std::optional<bool> adapterOnline) {
    Combined c;
    // With no packs, every optional stays absent and both flags stay false.
    if (packs.empty()) return c;
    const bool allEnergy =
        std::all_of(packs.begin(), packs.end(), [](const BatteryReading& r) { return r.energyUnits(); });

    // One constant voltage for every energy figure: the design voltages,
    // weighted by design energy when every pack states one.
    if (allEnergy) {
        // For example, packs at 11.4 V with 50 Wh and at 15.2 V with 30 Wh give (570 + 456) / 80 =
        // 12.825 V. If any pack lacks a design energy, the plain mean is used instead: (11.4 +
        // 15.2) / 2 = 13.3 V. If any pack lacks a design voltage, capacityVolts stays absent.
        double weighted = 0, weights = 0, plain = 0;
        bool every = true;
        for (const auto& p : packs) {
            auto v = p.designVolts();
            if (!v) { every = false; break; }
            plain += *v;
            if (auto d = p.design()) { weighted += *v * *d; weights += *d; }
        }
        if (every) c.capacityVolts = weights > 0 && std::all_of(packs.begin(), packs.end(), [](auto& p) { return p.design().has_value(); })
                                         ? weighted / weights
                                         : plain / static_cast<double>(packs.size());
    }
    // mAh of one pack's amount: energy at the shared constant voltage, or at
    // the pack's own voltage when no design voltage is known.
    const auto mAh = [&](const BatteryReading& p, std::optional<double> amount) -> std::optional<double> {
        if (!amount) return std::nullopt;
        if (!p.energyUnits()) return amount;
        // The fallback order is the shared capacityVolts, then the pack's own design voltage, then
        // its present voltage. For example, 45 Wh at 11.4 V gives 45 × 1000 / 11.4 ≈ 3947 mAh. In
        // a mix of charge and energy packs, capacityVolts is absent, so each energy pack uses its
        // own voltage.
        auto v = c.capacityVolts ? c.capacityVolts : p.designVolts() ? p.designVolts() : p.presentVolts();
        if (!v || *v <= 0) return std::nullopt;
        return *amount * 1000.0 / *v;
    };
    c.nowMAh = sumOf(packs, [&](const BatteryReading& p) { return mAh(p, p.now()); });
    c.fullMAh = sumOf(packs, [&](const BatteryReading& p) { return mAh(p, p.full()); });
    c.designMAh = sumOf(packs, [&](const BatteryReading& p) { return mAh(p, p.design()); });
    if (allEnergy) {
        c.nowWh = sumOf(packs, [](const BatteryReading& p) { return p.now(); });
        c.fullWh = sumOf(packs, [](const BatteryReading& p) { return p.full(); });
    }

    // One pack: its own percentage (firmware may say 104). Several: the
    // charge from the sums, unless some pack gives no amounts.
    if (packs.size() == 1 && packs[0].capacity) {
        // For example, a firmware capacity of 104 is reported as 100.
        c.percent = std::clamp(static_cast<double>(*packs[0].capacity), 0.0, 100.0);
    } else if (c.nowMAh && c.fullMAh && *c.fullMAh > 0) {
        // left to the amounts
    } else if (auto caps = sumOf(packs, [](const BatteryReading& p) {
                   // Reached only when the summed amounts cannot give a ratio. The capacities are
                   // averaged only if every pack states one, so 80 and 40 give 60. When the
                   // amounts are known, percent stays absent and controllerProperties uses the mAh
                   // pair instead.
                   return p.capacity ? std::optional<double>(static_cast<double>(*p.capacity)) : std::nullopt;
               })) {
        c.percent = std::clamp(*caps / static_cast<double>(packs.size()), 0.0, 100.0);
    }

    // Present voltage weighted by full capacity (plain mean without it).
    {
        double weighted = 0, weights = 0, plain = 0;
        int n = 0;
        bool weightsKnown = true;
        for (const auto& p : packs) {
            auto v = p.presentVolts();
            if (!v) continue;
            plain += *v;
            ++n;
            // If any pack's full mAh cannot be found, weighting is dropped for all packs and the
            // plain mean is used. Packs without a present voltage are left out of both. For
            // example, 12.0 V at 4000 mAh and 11.0 V at 2000 mAh give 70000 / 6000 ≈ 11.67 V.
            if (auto f = mAh(p, p.full())) { weighted += *v * *f; weights += *f; }
            else weightsKnown = false;
        }
        if (n > 0) c.volts = weightsKnown && weights > 0 ? weighted / weights : plain / n;
    }

    bool anyStatus = false, allFull = true;
    double amps = 0, watts = 0;
    bool ampsKnown = true, wattsKnown = true;
    for (const auto& p : packs) {
        if (p.status) anyStatus = true;
        // allFull holds only if every pack reports "Full". A pack with no status file makes it
        // false.
        allFull = allFull && p.status && *p.status == "Full";
        const Flow flow = flowOf(p, adapterOnline);
        if (flow == Flow::in) c.anyCharging = true;
        const double sign = flow == Flow::in ? 1.0 : -1.0;
        const auto a = p.amps();
        const auto w = p.watts();
        // Current under 0.5 mA rounds to zero and counts as idle. An idle pack of unknown
        // direction is still summed, adding almost nothing. Any other pack of unknown direction
        // leaves both amps and watts absent.
        const bool idle = a && rounded(*a * 1000.0) == 0;
        if (flow == Flow::unknown && !idle) {
            ampsKnown = wattsKnown = false;
            continue;
        }
        if (a) amps += sign * *a; else ampsKnown = false;
        if (w) watts += sign * *w; else wattsKnown = false;
    }
    // adapterOnline is tested as an optional here, so charging is also set when the adapter is
    // known to be offline. fullyCharged needs at least one pack status.
    if (anyStatus || adapterOnline) {
        c.charging = c.anyCharging;
        if (anyStatus) c.fullyCharged = allFull;
    }
    if (wattsKnown) c.signedWatts = watts;
    if (packs.size() == 1) {
        if (ampsKnown) c.signedAmps = amps;
    } else if (c.signedWatts && c.volts && *c.volts > 0) {
        c.signedAmps = *c.signedWatts / *c.volts;
    }

    for (const auto& p : packs) {
        // The highest known cycle count among the packs is kept. Packs reporting none are ignored.
        if (p.cycleCount) c.cycleCount = std::max(c.cycleCount.value_or(0), *p.cycleCount);
    }
    // Temperature and the kernel's own time estimates are taken only for a single pack. With
    // several packs they stay absent.
    if (packs.size() == 1) {
        c.temp = packs[0].temp;
        c.timeToEmpty = packs[0].timeToEmpty;
        c.timeToFull = packs[0].timeToFull;
    }
    return c;
}

// Hours until the stored amount reaches empty or full at the present rate.
std::optional<double> hoursTo(const Combined& c, bool towardsFull) {
    // Works in Wh and W when nowWh is known, which happens only when every pack is energy-based,
    // and otherwise in mAh and mA. For example, 30 Wh of 60 Wh at 15 W gives 2 h to full and 2 h
    // to empty. Only the rate's magnitude is used, and a zero rate or full not above now gives
    // nothing.
    const bool energy = c.nowWh.has_value();
    const auto now = energy ? c.nowWh : c.nowMAh;
    const auto full = energy ? c.fullWh : c.fullMAh;
    std::optional<double> rate;
    if (energy && c.signedWatts) rate = std::fabs(*c.signedWatts);
    else if (!energy && c.signedAmps) rate = std::fabs(*c.signedAmps) * 1000.0;
    if (!now || !rate || *rate <= 0) return std::nullopt;
    double amount = *now;
    if (towardsFull) {
        if (!full || *full <= *now) return std::nullopt;
        amount = *full - *now;
    }
    return amount / *rate;
}

PropertyDictionary controllerProperties(const Combined& c, std::optional<double> updateTime) {
    PropertyDictionary p;
    if (c.charging) p["IsCharging"] = *c.charging;
    if (c.fullyCharged) p["FullyCharged"] = *c.fullyCharged;
    // Without a percentage of its own the charge is the amounts' ratio.
    const std::int64_t nowMAh = c.nowMAh ? rounded(*c.nowMAh).value_or(-1) : -1;
    const std::int64_t fullMAh = c.fullMAh ? rounded(*c.fullMAh).value_or(0) : 0;
    // With a percentage, the pair is that percentage out of 100. Otherwise it is the rounded mAh
    // now out of the mAh full.
    if (c.percent) {
        if (auto v = rounded(*c.percent)) {
            p["CurrentCapacity"] = *v;
            p["MaxCapacity"] = std::int64_t{100};
        }
    } else if (nowMAh >= 0 && fullMAh > 0) {
        p["CurrentCapacity"] = nowMAh;
        p["MaxCapacity"] = fullMAh;
    }
    const auto put = [&](const char* key, std::optional<double> v) {
        if (!v) return;
        if (auto r = rounded(*v)) p[key] = *r;
    };
    put("AppleRawCurrentCapacity", c.nowMAh);
    put("NominalChargeCapacity", c.fullMAh);
    put("DesignCapacity", c.designMAh);
    // Volts and amps are written in thousandths, so 11.67 V becomes 11670 and -2 A becomes -2000.
    if (c.capacityVolts) put("CapacityVoltage", *c.capacityVolts * 1000.0);
    if (c.volts) put("Voltage", *c.volts * 1000.0);
    if (c.signedAmps) put("Amperage", *c.signedAmps * 1000.0);
    if (c.cycleCount) p["CycleCount"] = *c.cycleCount;
    std::int64_t centi = 0;
    // The temp figure is multiplied by ten and left out entirely when the product overflows int64.
    if (c.temp && !__builtin_mul_overflow(*c.temp, std::int64_t{10}, &centi)) p["Temperature"] = centi;
    if (updateTime) p["UpdateTime"] = *updateTime;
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
        // Only "portN" entries without '-' are kept, which leaves out "-partner" and cable
        // entries.
        if (name.starts_with("port") && name.find('-') == std::string::npos) ports.push_back(name);
    }
    std::sort(ports.begin(), ports.end());
    for (const auto& port : ports) {
        auto role = readText(typec / port / "power_role");
        // The active role is the bracketed one in power_role, as in "source [sink]". Only ports
        // currently sinking power are searched.
        if (!role || role->find("[sink]") == std::string::npos) continue;
        const fs::path caps = typec / (port + "-partner") / "usb_power_delivery" / "source-capabilities";
        fs::directory_iterator pdos(caps, ec);
        if (ec) continue;
        for (const auto& entry : pdos) {
            const auto name = entry.path().filename().string();
            const auto colon = name.find(':');
            if (colon == std::string::npos) continue;
            // Profile directories are named "<index>:<kind>", as in "1:fixed_supply". Names
            // without a colon or a numeric index are ignored.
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
            // Profiles outside 1 to 60000 mV or 1 to 10000 mA are dropped as misreads.
            if (!mV || !mA || *mV <= 0 || *mA <= 0 || *mV > 60'000 || *mA > 10'000) continue;
            out.push_back({*index, *mV, *mA, kind == "fixed_supply"});
        }
        // The search stops at the first sink port, in name order, that gave any valid profile.
        if (!out.empty()) break;
    }
    std::sort(out.begin(), out.end(), [](const Pdo& a, const Pdo& b) { return a.index < b.index; });
    return out;
}

} // namespace sysfs_supply

using namespace sysfs_supply;

// A snapshot handed out through shared_ptr, so a caller can keep using one while a later scan
// replaces last_. The profile fields are mutable because snapshots are shared as const.
// profilesOnce ensures concurrent holders read the profiles only once.
struct SysfsPowerSupply::Scan {
    std::vector<Supply> supplies;
    std::vector<Supply> batteries;
    std::vector<BatteryReading> readings;
    Combined combined;
    std::vector<Adapter> online;      // online adapters, USB first
    bool anyAdapterReadable = false;  // some adapter said online or offline
    // The charger's USB-PD offers, read the first time adapter details are asked for.
    mutable std::once_flag profilesOnce;
    mutable std::vector<Pdo> profiles;

    // Absent when no adapter's online file could be read. Otherwise true exactly when some adapter
    // is online.
    std::optional<bool> adapterOnline() const {
        if (!anyAdapterReadable) return std::nullopt;
        return !online.empty();
    }
    // The figures whose movement means the gauge has measured again.
    std::vector<std::optional<std::int64_t>> gaugeFigures() const {
        std::vector<std::optional<std::int64_t>> out;
        for (const auto& r : readings) {
            // Five figures per pack in a fixed order, so a change in the number of packs also
            // counts as movement.
            for (const auto& v : {r.chargeNow, r.energyNow, r.currentNow, r.powerNow, r.voltageNow}) out.push_back(v);
        }
        return out;
    }
};

SysfsPowerSupply::SysfsPowerSupply(fs::path sysfsRoot, std::chrono::milliseconds reuseFor, const Clock& clock)
    : root_(std::move(sysfsRoot)), reuseFor_(reuseFor), clock_(clock) {}

SysfsPowerSupply::~SysfsPowerSupply() = default;

// Runs under mutex_. A cached snapshot younger than reuseFor_ by steady_clock is returned unless
// fresh is set. The gauge change time comes from the injected clock_, not steady_clock. It is set
// on the first scan and again whenever the flattened figures differ from the previous scan's.
std::shared_ptr<const SysfsPowerSupply::Scan> SysfsPowerSupply::scan(bool fresh) const {
    std::lock_guard lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    if (!fresh && last_ && now - lastAt_ < reuseFor_) return last_;
    auto s = std::make_shared<Scan>();
    s->supplies = listSupplies(root_);
    s->batteries = findBatteries(s->supplies);
    for (const auto& b : s->batteries) s->readings.push_back(BatteryReading::read(b.dir));
    s->online = onlineAdapters(s->supplies, &s->anyAdapterReadable);
    s->combined = combine(s->readings, s->adapterOnline());
    // Sysfs has no gauge stamp: the instant the pack's figures were first
    // seen to move stands in for it.
    auto figures = s->gaugeFigures();
    if (!gaugeChangedAt_ || figures != lastGaugeFigures_) {
        lastGaugeFigures_ = std::move(figures);
        gaugeChangedAt_ = clock_.now();
    }
    last_ = s;
    lastAt_ = now;
    return s;
}

// Always rescans, so a battery that was added or removed shows up at once.
bool SysfsPowerSupply::exists() const { return !scan(true)->batteries.empty(); }

std::optional<PropertyDictionary> SysfsPowerSupply::properties() const {
    auto s = scan(true);
    if (s->readings.empty()) return std::nullopt;
    std::optional<double> stamp;
    {
        std::lock_guard lock(mutex_);
        // mutex_ is taken again because scan released it and another scan may update
        // gaugeChangedAt_. Milliseconds become seconds, so 1500 gives 1.5.
        if (gaugeChangedAt_) stamp = static_cast<double>(gaugeChangedAt_->millis()) / 1000.0;
    }
    return controllerProperties(s->combined, stamp);
}

PropertyDictionary SysfsPowerSupply::sourceDescription() const {
    PropertyDictionary d;
    auto s = scan(false);
    if (s->readings.empty()) return d;
    const auto& c = s->combined;
    const auto& r = s->readings.front();
    const bool single = s->readings.size() == 1;
    if (s->anyAdapterReadable) {
        // A readable adapter decides first. Failing that, a single pack with a known status gives
        // Battery Power only when it is Discharging, and AC Power for Charging, Full or Not
        // charging. Several packs give Battery Power only when some pack is discharging and none
        // is taken as charging. If no pack's status is known, or a single pack says "Unknown", the
        // key stays absent.
        d["Power Source State"] = !s->online.empty() ? "AC Power" : "Battery Power";
    } else if (single && r.status && *r.status != "Unknown") {
        // No adapter to ask: the battery's own status tells the direction.
        d["Power Source State"] = r.discharging() ? "Battery Power" : "AC Power";
    } else if (!single) {
        const bool anyOut = std::any_of(s->readings.begin(), s->readings.end(), [](auto& p) { return p.discharging(); });
        const bool anyKnown = std::any_of(s->readings.begin(), s->readings.end(),
                                          [](auto& p) { return p.status && *p.status != "Unknown"; });
        if (anyKnown) d["Power Source State"] = anyOut && !c.anyCharging ? "Battery Power" : "AC Power";
    }
    if (c.charging == true) {
        std::optional<double> minutes;
        if (c.timeToFull) minutes = static_cast<double>(*c.timeToFull) / 60.0;
        else if (auto h = hoursTo(c, true)) minutes = *h * 60.0;
        // The kernel's time_to_full is preferred over the computed hours. The result must be
        // finite, positive and under a million minutes to be reported.
        if (minutes && std::isfinite(*minutes) && *minutes > 0 && *minutes < 1e6)
            if (auto m = rounded(*minutes)) d["Time to Full Charge"] = *m;
    }
    return d;
}

double SysfsPowerSupply::timeRemainingEstimate() const {
    auto s = scan(false);
    // No battery means unlimited time. A missing power-source state means unknown, and AC Power
    // means unlimited.
    if (s->readings.empty()) return kTimeRemainingUnlimited;
    const auto description = sourceDescription();
    const auto* state = stringProperty(description, "Power Source State");
    if (!state) return kTimeRemainingUnknown;
    if (*state != "Battery Power") return kTimeRemainingUnlimited;
    const auto& c = s->combined;
    if (c.timeToEmpty) return static_cast<double>(*c.timeToEmpty);
    auto h = hoursTo(c, false);
    // The kernel's time_to_empty is used as seconds directly. A computed estimate is kept only up
    // to 1000 hours, so 2 h becomes 7200 s.
    if (!h || !std::isfinite(*h) || *h <= 0 || *h > 1000) return kTimeRemainingUnknown;
    return *h * 3600.0;
}
std::optional<PropertyDictionary> SysfsPowerSupply::externalAdapterDetails() const {
    auto s = scan(false);
    if (s->online.empty()) return std::nullopt;
    // USB adapters come first in the list, so the chosen one is the adapter most likely to have PD
    // profiles.
    const auto& chosen = s->online.front().supply;

    PropertyDictionary d;
    auto model = readText(chosen.dir / "model_name");
    d["Name"] = model ? *model : chosen.name;
    if (auto maker = readText(chosen.dir / "manufacturer")) d["Manufacturer"] = *maker;

    std::optional<std::int64_t> watts;
    // The profiles are read on the first call for this snapshot and reused by every caller holding
    // it. A new scan starts with an empty, unread list.
    std::call_once(s->profilesOnce, [&] { s->profiles = chargerProfiles(root_); });
    const auto& pdos = s->profiles;
    if (!pdos.empty()) {
        PropertyValue::Array menu;
        std::int64_t best = 0;
        for (const auto& p : pdos) {
            menu.push_back(PropertyDictionary{{"Index", p.index}, {"MaxVoltage", p.maxMilliVolts}, {"MaxCurrent", p.maxMilliAmps}});
            // A profile's watts are mV × mA / 1e6, so 20000 mV at 3250 mA is 65 W. The largest
            // offer becomes Watts.
            best = std::max(best, rounded(static_cast<double>(p.maxMilliVolts) * static_cast<double>(p.maxMilliAmps) / 1e6).value_or(0));
        }
        d["UsbHvcMenu"] = std::move(menu);
        if (best > 0) watts = best;
        // The active profile is the fixed one at the voltage the port runs at now.
        if (auto volts = positive(readInteger(chosen.dir / "voltage_now"))) {
            std::optional<std::int64_t> active;
            int matches = 0;
            for (const auto& p : pdos) {
                // voltage_now is in µV, so dividing by 1000 gives mV. For example, 20100000
                // becomes 20100 and matches a 20000 mV fixed profile within 250 mV. When two fixed
                // profiles both match, no index is written.
                if (p.fixed && std::llabs(p.maxMilliVolts - *volts / 1000) <= 250) {
                    active = p.index;
                    ++matches;
                }
            }
            if (matches == 1) d["UsbHvcHvcIndex"] = *active;
        }
    }
    if (!watts) {
        // Used only without PD profiles: µV × µA / 1e12 gives watts, so 20000000 × 3000000 is 60
        // W.
        auto vMax = positive(readInteger(chosen.dir / "voltage_max"));
        auto iMax = positive(readInteger(chosen.dir / "current_max"));
        if (vMax && iMax) {
            const auto w = rounded(static_cast<double>(*vMax) * static_cast<double>(*iMax) / 1e12);
            if (w && *w > 0) watts = w;
        }
    }
    if (watts) d["Watts"] = *watts;
    return d;
}

} // namespace vantorel
