/*
 * Lists USB devices under <root>/bus/usb/devices as one property dictionary per device directory,
 * skipping interface entries. Each dictionary holds the bMaxPower figure parsed by milliamps and
 * the product name, and a key is left out when its file is unreadable or does not parse.
 */
#include "core/platform/linux/SysfsUsbDeviceSource.h"

#include <charconv>

#include "core/platform/linux/SysfsText.h"

namespace vantorel {

namespace fs = std::filesystem;

SysfsUsbDeviceSource::SysfsUsbDeviceSource(fs::path sysRoot) : root_(std::move(sysRoot)) {}

std::optional<std::int64_t> SysfsUsbDeviceSource::milliamps(std::string_view text) {
    // At least one character must come before "mA": "mA" alone, "500" or "500 ma" give nothing,
    // and "-5mA" is refused below by v < 0.
    if (text.size() < 3 || text.substr(text.size() - 2) != "mA") return std::nullopt;
    const auto digits = text.substr(0, text.size() - 2);
    std::int64_t v = 0;
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    if (ec != std::errc() || ptr != digits.data() + digits.size() || v < 0) return std::nullopt;
    return v;
}

std::optional<std::vector<PropertyDictionary>> SysfsUsbDeviceSource::entries() {
    const auto dir = root_ / "bus" / "usb" / "devices";
    std::error_code ec;
    // No directory gives nothing, which callers can tell from an empty list.
    if (!fs::is_directory(dir, ec)) return std::nullopt;
    std::vector<PropertyDictionary> out;
    for (const auto& dev : SysfsText::entries(dir)) {
        // Interfaces ("1-2:1.0") are not devices.
        if (dev.filename().string().find(':') != std::string::npos) continue;
        PropertyDictionary p;
        if (const auto power = SysfsText::attr(dev / "bMaxPower"))
            if (const auto mA = milliamps(*power)) p["UsbPowerSinkAllocation"] = *mA;
        if (const auto product = SysfsText::attr(dev / "product")) p["USB Product Name"] = *product;
        // An empty dictionary is still kept, so the list has one entry per device.
        out.push_back(std::move(p));
    }
    return out;
}

} // namespace vantorel
