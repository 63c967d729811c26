/*
 * Collects accessory battery records as PropertyDictionary maps from two sources. sysfsEntries
 * reads power_supply devices of scope Device and records the name of every supply it meets.
 * entries then runs "upower --dump", and parseUPowerDump adds the devices whose native path is not
 * among those names. Both sources fill the same keys: BatteryPercent, Product, DeviceAddress or
 * SerialNumber, and Transport. entries always returns a list, which may be empty.
 */
#include "core/platform/linux/LinuxAccessorySource.h"

#include <unistd.h>

#include <cctype>
#include <charconv>

#include "core/platform/linux/BoundedCommand.h"
#include "core/platform/linux/SysfsText.h"
#include "core/support/Log.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Takes the longest run of digits, dots and minus signs after trimming, so "87%" gives 87 and
// "87.5 %" gives 87.5. A run like "1.2.3" fails the full-match check and gives nothing.
std::optional<double> leadingNumber(std::string_view s) {
    s = trim(s);
    std::size_t n = 0;
    while (n < s.size() && (std::isdigit(static_cast<unsigned char>(s[n])) || s[n] == '.' || s[n] == '-')) ++n;
    if (n == 0) return std::nullopt;
    double v = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + n, v);
    if (ec != std::errc() || ptr != s.data() + n) return std::nullopt;
    return v;
}

} // namespace

LinuxAccessorySource::LinuxAccessorySource(fs::path sysRoot, std::string upowerProgram)
    : sysRoot_(std::move(sysRoot)), upowerProgram_(std::move(upowerProgram)) {}

bool LinuxAccessorySource::isBluetoothAddress(std::string_view t) {
    // The text must be exactly 17 characters: colons where i % 3 == 2 (positions 2, 5, 8, 11, 14)
    // and hex digits everywhere else.
    if (t.size() != 17) return false;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (i % 3 == 2) {
            if (t[i] != ':') return false;
        } else if (!std::isxdigit(static_cast<unsigned char>(t[i]))) {
            return false;
        }
    }
    return true;
}

std::vector<PropertyDictionary> LinuxAccessorySource::sysfsEntries(const fs::path& sysRoot, std::set<std::string>* seen) {
    std::vector<PropertyDictionary> out;
    for (const auto& dev : SysfsText::entries(sysRoot / "class" / "power_supply")) {
        // Names are recorded before the scope filter, so the machine's own supplies are also kept
        // out of the UPower results.
        if (seen) seen->insert(dev.filename().string());
        // A missing scope attribute compares unequal and is skipped.
        if (SysfsText::attr(dev / "scope") != "Device") continue;
        PropertyDictionary p;
        if (const auto capacity = SysfsText::integer(dev / "capacity")) p["BatteryPercent"] = *capacity;
        auto product = SysfsText::attr(dev / "model_name");
        // When model_name is missing or empty, the HID_NAME from the device's uevent file is used.
        if (!product || product->empty()) product = SysfsText::ueventValue(dev / "device" / "uevent", "HID_NAME");
        if (product) p["Product"] = *product;
        // HID_UNIQ is used only when it is shaped like a Bluetooth address.
        if (const auto uniq = SysfsText::ueventValue(dev / "device" / "uevent", "HID_UNIQ"); uniq && isBluetoothAddress(*uniq))
            p["DeviceAddress"] = *uniq;
        if (const auto serial = SysfsText::attr(dev / "serial_number"); serial && !serial->empty()) p["SerialNumber"] = *serial;
        if (SysfsText::attr(dev / "status") == "Charging") p["Transport"] = std::string("USB");
        out.push_back(std::move(p));
    }
    return out;
}

std::vector<PropertyDictionary> LinuxAccessorySource::parseUPowerDump(std::string_view text, const std::set<std::string>& skip) {
    std::vector<PropertyDictionary> out;
    struct Block {
        bool isDevice = false;
        std::string nativePath, model, serial, powerSupply, state;
        std::optional<double> percentage;
    } block;

    // Emits the finished block only if it came from a "Device:" header, has "power supply" set to
    // "no" and is not in skip. It then resets the block, so it must run at every header and once
    // after the last line.
    const auto flush = [&] {
        if (block.isDevice && block.powerSupply == "no" && !skip.count(block.nativePath)) {
            PropertyDictionary p;
            if (block.percentage) p["BatteryPercent"] = *block.percentage;
            if (!block.model.empty()) p["Product"] = block.model;
            std::string address;
            // The serial is preferred when it is a valid address. Otherwise the address comes from
            // a BlueZ path: "/org/bluez/hci0/dev_AA_BB_CC_DD_EE_FF" gives "AA:BB:CC:DD:EE:FF". A
            // result that is still not a valid address is dropped.
            if (isBluetoothAddress(block.serial)) address = block.serial;
            else if (const auto at = block.nativePath.rfind("/dev_"); block.nativePath.rfind("/org/bluez/", 0) == 0 &&
                                                                       at != std::string::npos) {
                address = block.nativePath.substr(at + 5);
                for (auto& ch : address)
                    if (ch == '_') ch = ':';
                if (!isBluetoothAddress(address)) address.clear();
            }
            if (!address.empty()) p["DeviceAddress"] = address;
            else if (!block.serial.empty()) p["SerialNumber"] = block.serial;
            if (block.state == "charging") p["Transport"] = std::string("USB");
            out.push_back(std::move(p));
        }
        block = Block{};
    };

    while (!text.empty()) {
        const auto nl = text.find('\n');
        const auto line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        // An unindented line starts a new block. Headers other than "Device:" give blocks that are
        // never emitted.
        if (!line.empty() && !std::isspace(static_cast<unsigned char>(line.front()))) {
            flush();
            block.isDevice = line.rfind("Device:", 0) == 0;
            continue;
        }
        // Indented lines without a colon are ignored. The split is at the first colon, so a value
        // that contains colons stays whole.
        const auto colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const auto key = trim(line.substr(0, colon));
        const auto value = std::string(trim(line.substr(colon + 1)));
        if (key == "native-path") block.nativePath = value;
        else if (key == "model") block.model = value;
        else if (key == "serial") block.serial = value;
        else if (key == "power supply") block.powerSupply = value;
        else if (key == "state") block.state = value;
        else if (key == "percentage") block.percentage = leadingNumber(value);
    }
    // Flushes the final block, which has no header after it to trigger the flush.
    flush();
    return out;
}

std::optional<std::vector<PropertyDictionary>> LinuxAccessorySource::entries() {
    std::set<std::string> seen;
    auto out = sysfsEntries(sysRoot_, &seen);
    // UPower is asked only when a program path is set and executable; otherwise only the sysfs
    // results are returned.
    if (!upowerProgram_.empty() && ::access(upowerProgram_.c_str(), X_OK) == 0) {
        const BoundedCommand command(upowerProgram_, {"--dump"}, std::chrono::milliseconds(3000), 1 << 20);
        const auto result = command.run();
        // A failed or truncated dump is dropped entirely and the sysfs results are kept. The
        // warning logs the exit status.
        if (result.succeeded() && !result.truncated) {
            auto more = parseUPowerDump(result.output, seen);
            out.insert(out.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
        } else {
            logger("WirelessDevices")->warn("upower --dump gave nothing usable (status {})", result.exitStatus);
        }
    }
    return out;
}

} // namespace vantorel
