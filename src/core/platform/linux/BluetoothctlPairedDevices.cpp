/*
 * Gets the paired-device list by running the bluetoothctl tool under a time and size bound, then
 * parses its text output into address and name pairs.
 */
#include "core/platform/linux/BluetoothctlPairedDevices.h"

#include <unistd.h>

#include "core/platform/linux/BoundedCommand.h"
#include "core/platform/linux/LinuxAccessorySource.h"
#include "core/support/TextFold.h"

namespace vantorel {

namespace {

// Drops ANSI escape sequences and carriage returns.
std::string plain(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    for (std::size_t i = 0; i < line.size(); ++i) {
        // An ESC followed by '[' starts a control sequence that runs up to its final byte in
        // '@'..'~', so ESC[0;94m is removed whole; a lone ESC drops only itself.
        if (line[i] == '\x1b') {
            if (i + 1 < line.size() && line[i + 1] == '[') {
                i += 2;
                while (i < line.size() && !(line[i] >= '@' && line[i] <= '~')) ++i;
            }
            continue;
        }
        if (line[i] == '\r' || line[i] == '\x01' || line[i] == '\x02') continue;
        out.push_back(line[i]);
    }
    return out;
}

} // namespace

BluetoothctlPairedDevices::BluetoothctlPairedDevices(std::string program) : program_(std::move(program)) {}

std::vector<PairedDeviceSource::PairedDevice> BluetoothctlPairedDevices::parse(std::string_view text) {
    std::vector<PairedDevice> out;
    while (!text.empty()) {
        const auto nl = text.find('\n');
        const auto raw = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        const auto line = TextFold::trimmed(plain(raw));
        constexpr std::string_view kPrefix = "Device ";
        // An address is 17 characters (six hex pairs and five colons), so shorter lines and lines
        // not starting with "Device " are skipped.
        if (line.rfind(kPrefix, 0) != 0 || line.size() < kPrefix.size() + 17) continue;
        const auto address = line.substr(kPrefix.size(), 17);
        if (!LinuxAccessorySource::isBluetoothAddress(address)) continue;
        PairedDevice d;
        d.address = address;
        // A line of exactly 24 characters ("Device " plus the address) gives a device with no
        // name. A longer line must have a space after the address, or it is skipped, and the rest
        // becomes the name.
        if (line.size() > kPrefix.size() + 17) {
            if (line[kPrefix.size() + 17] != ' ') continue;
            d.name = line.substr(kPrefix.size() + 18);
        }
        out.push_back(std::move(d));
    }
    return out;
}

std::optional<std::vector<PairedDeviceSource::PairedDevice>> BluetoothctlPairedDevices::pairedDevices() {
    if (::access(program_.c_str(), X_OK) != 0) return std::nullopt;
    const BoundedCommand command(program_, {"devices", "Paired"}, std::chrono::milliseconds(2000), 256 * 1024);
    const auto result = command.run();
    // A timeout, a failing exit or output reaching the 256 KiB cap gives no value rather than a
    // partial list.
    if (!result.succeeded() || result.truncated) return std::nullopt;
    return parse(result.output);
}

} // namespace vantorel
