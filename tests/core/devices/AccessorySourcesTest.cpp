/*
 * Checks the Linux sources of accessory batteries. Sysfs power-supply entries and UPower dump text
 * become PropertyDictionary entries, and WirelessDeviceProvider turns those into WirelessDevice
 * values, taking names from a table keyed by lowercase address. bluetoothctl output is parsed into
 * paired devices and reduced to that table by PairedDeviceNames::byAddress. The sysfs read fills a
 * set of seen supply names, and the UPower parse uses that set to skip supplies already read.
 * BoundedCommand, which runs such tools, is checked for passing arguments unchanged, for its time
 * bound and output cap, and for refusing missing or relative programs.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/platform/linux/BluetoothctlPairedDevices.h"
#include "core/platform/linux/BoundedCommand.h"
#include "core/platform/linux/LinuxAccessorySource.h"
#include "core/sensors/WirelessDeviceProvider.h"

using namespace vantorel;

namespace {
// Fixture root from the build-defined VANTOREL_FIXTURES macro; each test appends a tree or file
// name to it.
const std::string kFixtures = std::string(VANTOREL_FIXTURES) + "/devices/";

// Reads a whole file into a string; a path that cannot be opened yields an empty string, which is
// why the UPower test asserts the text is not empty.
std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Keeps only the entries for which the provider returns a device, in entry order, so rejected
// entries just shorten the result.
std::vector<WirelessDevice> devicesOf(const std::vector<PropertyDictionary>& entries,
                                      const PairedDeviceNames::Table& names = {}) {
    std::vector<WirelessDevice> out;
    for (const auto& e : entries)
        if (auto d = WirelessDeviceProvider::device(e, names)) out.push_back(*d);
    return out;
}
} // namespace

TEST(AccessorySources, SysfsPowerSuppliesOfScopeDevice) {
    std::set<std::string> seen;
    // The set receives the name of every power supply visited, six in this tree, including those
    // that produce no entry.
    const auto entries = LinuxAccessorySource::sysfsEntries(kFixtures + "sys-accessories", &seen);
    EXPECT_EQ(seen.size(), 6u);
    // The supply name keeps the address in upper case; the UPower test passes this same string to
    // drop the duplicate.
    EXPECT_EQ(seen.count("hid-AC:BC:32:7D:11:22-battery"), 1u);
    // The laptop's own battery and mains have no scope Device; a pen with only
    // a capacity level has no percent and falls out in the provider.
    ASSERT_EQ(entries.size(), 4u);
    // The table key is lowercase, yet it still names the device whose id is upper case.
    const auto devices = devicesOf(entries, {{"ac:bc:32:7d:11:22", "Office Mouse"}});
    // Four entries give three devices: the entry with only a capacity level produces none.
    ASSERT_EQ(devices.size(), 3u);
    const auto& mouse = devices[0];
    EXPECT_EQ(mouse.id, "AC:BC:32:7D:11:22");
    // The name comes from the paired table, while model keeps the device's own product name.
    EXPECT_EQ(mouse.name, "Office Mouse");
    EXPECT_EQ(mouse.model, "Magic Mouse");
    EXPECT_EQ(mouse.percent, 55);
    EXPECT_EQ(mouse.kind, WirelessDevice::Kind::mouse);
    EXPECT_FALSE(mouse.isCharging);
    const auto& keys = devices[1];
    EXPECT_EQ(keys.id, "4089-5a1b2c3d");  // no address: the serial number
    EXPECT_EQ(keys.kind, WirelessDevice::Kind::keyboard);
    EXPECT_TRUE(keys.isCharging);
    const auto& pen = devices[2];
    EXPECT_EQ(pen.name, "Wacom Intuos Pen");  // product from the HID name
    // With neither address nor serial, the product name is used as the id too.
    EXPECT_EQ(pen.id, "Wacom Intuos Pen");
}

TEST(AccessorySources, UPowerDumpAddsWhatSysfsDoesNotHave) {
    const auto text = readText(kFixtures + "upower-dump.txt");
    ASSERT_FALSE(text.empty());
    // An empty seen set keeps every UPower device, three here.
    const auto all = devicesOf(LinuxAccessorySource::parseUPowerDump(text, {}));
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].name, "Magic Mouse");
    EXPECT_EQ(all[0].id, "ac:bc:32:7d:11:22");
    EXPECT_EQ(all[1].name, "WH-1000XM4");
    EXPECT_EQ(all[1].id, "F4:7B:09:AA:BB:CC");  // address from the BlueZ object path
    EXPECT_EQ(all[1].percent, 70);
    EXPECT_EQ(all[2].name, "Work Phone");
    EXPECT_EQ(all[2].percent, 35);
    EXPECT_TRUE(all[2].isCharging);

    // Naming the sysfs supply drops the mouse from the UPower result, so the headphones come
    // first.
    const auto withoutSysfs =
        devicesOf(LinuxAccessorySource::parseUPowerDump(text, {"hid-AC:BC:32:7D:11:22-battery"}));
    ASSERT_EQ(withoutSysfs.size(), 2u);
    EXPECT_EQ(withoutSysfs[0].name, "WH-1000XM4");

    EXPECT_TRUE(LinuxAccessorySource::parseUPowerDump("", {}).empty());
    // A section marked as no power supply still makes an entry, but the provider gives no device
    // for it.
    EXPECT_TRUE(LinuxAccessorySource::parseUPowerDump("Device: x\n  power supply: no\n", {}).size() == 1);
    EXPECT_TRUE(devicesOf(LinuxAccessorySource::parseUPowerDump("Device: x\n  power supply: no\n", {})).empty());
}

TEST(AccessorySources, BluetoothctlPairedList) {
    // The transcript mixes a coloured prompt, CR-LF endings, a device without a name, a [NEW]
    // event line, a malformed address and an address with a trailing character; only the three
    // plain Device lines with well-formed addresses are kept.
    const std::string text =
        "\x1b[0;94m[bluetooth]\x1b[0m# \r\n"
        "Device AC:BC:32:7D:11:22 Office Mouse\n"
        "Device F4:7B:09:AA:BB:CC   Living room  headphones  \r\n"
        "Device 11:22:33:44:55:66\n"
        "[NEW] Device 00:11:22:33:44:55 Stranger\n"
        "Device not-an-address Nope\n"
        "Device AC:BC:32:7D:11:22X Glued\n"
        "Waiting to connect to bluetoothd...";
    const auto list = BluetoothctlPairedDevices::parse(text);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], (PairedDeviceSource::PairedDevice{"AC:BC:32:7D:11:22", "Office Mouse"}));
    // Three spaces follow the address: one is the separator and two stay in the name, while
    // trailing spaces and the CR are dropped.
    EXPECT_EQ(list[1].name, "  Living room  headphones");
    EXPECT_EQ(list[2].name, std::nullopt);
    // A local PairedDeviceSource returns the parsed list, so byAddress is checked without running
    // bluetoothctl.
    const auto names = [&] {
        struct Fixed final : PairedDeviceSource {
            std::vector<PairedDevice> l;
            BluetoothAuthorization authorization() override { return BluetoothAuthorization::allowedAlways; }
            std::optional<std::vector<PairedDevice>> pairedDevices() override { return l; }
        } fixed;
        fixed.l = list;
        return PairedDeviceNames::byAddress(BluetoothAuthorization::allowedAlways, fixed);
    }();
    // byAddress lowercases the addresses, trims leading spaces from names and leaves out the
    // device with no name.
    EXPECT_EQ(names, (PairedDeviceNames::Table{{"ac:bc:32:7d:11:22", "Office Mouse"},
                                               {"f4:7b:09:aa:bb:cc", "Living room  headphones"}}));
    // A tool that cannot be launched gives no list at all, which is not the same as an empty list.
    EXPECT_FALSE(BluetoothctlPairedDevices("/nonexistent/bluetoothctl").pairedDevices());
}

TEST(BoundedCommand, FixedArgumentsTimeBoundAndCap) {
    // Arguments reach the program as they are: no shell sees them.
    const auto echo = BoundedCommand("/bin/echo", {"a b", "$(id)", ";", "*"}, std::chrono::seconds(5), 1024).run();
    EXPECT_TRUE(echo.succeeded());
    EXPECT_EQ(echo.output, "a b $(id) ; *\n");

    // The program launches but exits with status 1, so launched is true while succeeded is false.
    const auto failed = BoundedCommand("/bin/false", {}, std::chrono::seconds(5), 1024).run();
    EXPECT_TRUE(failed.launched);
    EXPECT_EQ(failed.exitStatus, 1);
    EXPECT_FALSE(failed.succeeded());

    const auto start = std::chrono::steady_clock::now();
    // The 200 ms bound must end a 30 s sleep well before 5 s have passed.
    const auto slow = BoundedCommand("/bin/sleep", {"30"}, std::chrono::milliseconds(200), 1024).run();
    EXPECT_TRUE(slow.timedOut);
    EXPECT_FALSE(slow.succeeded());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));

    // Closing its output does not free a child from the bound: it is killed at the deadline.
    const auto quietStart = std::chrono::steady_clock::now();
    const auto quiet =
        BoundedCommand("/bin/sh", {"-c", "exec >&-; exec /bin/sleep 30"}, std::chrono::milliseconds(200), 1024).run();
    EXPECT_TRUE(quiet.timedOut);
    EXPECT_FALSE(quiet.succeeded());
    EXPECT_LT(std::chrono::steady_clock::now() - quietStart, std::chrono::seconds(5));

    // yes never stops, so reading ends at the 1000-byte cap, with the output exactly that long and
    // truncated set.
    const auto endless = BoundedCommand("/usr/bin/yes", {}, std::chrono::seconds(5), 1000).run();
    EXPECT_TRUE(endless.truncated);
    EXPECT_EQ(endless.output.size(), 1000u);

    EXPECT_FALSE(BoundedCommand("/nonexistent/tool", {}, std::chrono::seconds(1), 10).run().launched);
    // A bare program name is refused and not looked up on PATH.
    EXPECT_FALSE(BoundedCommand("echo", {"relative"}, std::chrono::seconds(1), 10).run().launched);
}
