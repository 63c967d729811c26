/*
 * Checks how ConnectedDeviceProvider picks charging devices from USB property dictionaries, and
 * how SysfsUsbDeviceSource builds those dictionaries from a recorded sysfs tree. The provider
 * keeps entries whose integer UsbPowerSinkAllocation is at least 900 mA. It names them by "USB
 * Product Name", or else by kUSBProductString, and orders them by allocation, highest first. A
 * source that returns nothing gives an empty list.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/platform/fixture/FixtureUsbDeviceSource.h"
#include "core/platform/linux/SysfsUsbDeviceSource.h"
#include "core/sensors/ConnectedDeviceProvider.h"

using namespace vantorel;

namespace {
// Each missing optional leaves its key out of the entry.
PropertyDictionary usb(std::optional<PropertyValue> allocation, std::optional<std::string> productName,
                       std::optional<std::string> productString = std::nullopt) {
    PropertyDictionary p;
    if (allocation) p["UsbPowerSinkAllocation"] = *allocation;
    if (productName) p["USB Product Name"] = *productName;
    if (productString) p["kUSBProductString"] = *productString;
    return p;
}
} // namespace

TEST(ConnectedDevice, ChargingDevicesFromEntries) {
    auto source = std::make_shared<FixtureUsbDeviceSource>();
    // Dropped here: 899 mA, the allocation given as text, the 2000 mA entry with neither name key,
    // and the entry with no allocation; the empty name is kept.
    source->result = std::vector<PropertyDictionary>{
        usb(std::int64_t{899}, "Just Below"),
        usb(std::int64_t{900}, "Watch Charger"),
        usb(std::int64_t{1500}, "iPhone"),
        usb(std::string("2100"), "Text Allocation"),
        usb(std::int64_t{1500}, std::nullopt, "iPad"),
        usb(std::int64_t{2000}, std::nullopt),
        usb(std::int64_t{1000}, std::string("")),
        usb(std::int64_t{1200}, "Named", "Ignored Second Key"),
        usb(std::nullopt, "No Allocation"),
    };
    const auto list = ConnectedDeviceProvider(source).chargingDevices();
    const std::vector<ConnectedDevice> expected{
        {"iPhone", 1500}, {"iPad", 1500}, {"Named", 1200}, {"", 1000}, {"Watch Charger", 900}};
    EXPECT_EQ(list, expected);
    // watts scales milliamps by 5/1000: 900 gives 4.5 and 1500 gives 7.5.
    EXPECT_DOUBLE_EQ(expected[4].watts(), 4.5);
    EXPECT_DOUBLE_EQ(expected[0].watts(), 7.5);

    // 500 mA is below the threshold.
    source->result = std::vector<PropertyDictionary>{usb(std::int64_t{500}, "Mouse")};
    EXPECT_TRUE(ConnectedDeviceProvider(source).chargingDevices().empty());
    source->result = std::nullopt;
    EXPECT_TRUE(ConnectedDeviceProvider(source).chargingDevices().empty());
}

TEST(ConnectedDevice, SysfsTreeGivesConfiguredBusPower) {
    SysfsUsbDeviceSource source(std::string(VANTOREL_FIXTURES) + "/devices/sys-usb");
    const auto entries = source.entries();
    ASSERT_TRUE(entries);
    // Interfaces are skipped; the root hub, four devices and an unconfigured one remain.
    ASSERT_EQ(entries->size(), 6u);
    // Entries lacking either key, such as the unconfigured device, are left out of the map.
    std::map<std::string, std::int64_t> byName;
    for (const auto& e : *entries) {
        const auto name = e.find("USB Product Name");
        const auto mA = e.find("UsbPowerSinkAllocation");
        if (name == e.end() || mA == e.end()) continue;
        // std::get throws on a mismatch, so this also checks that the name is a string and the
        // allocation an int64.
        byName[std::get<std::string>(name->second.storage())] = std::get<std::int64_t>(mA->second.storage());
    }
    EXPECT_EQ(byName, (std::map<std::string, std::int64_t>{{"xHCI Host Controller", 0},
                                                            {"USB Receiver", 100},
                                                            {"iPhone", 500},
                                                            {"Portable SSD T7", 896}}));
    // The kernel never reports more than a configuration's bus power: nothing reaches 900 mA.
    EXPECT_TRUE(ConnectedDeviceProvider(std::make_shared<SysfsUsbDeviceSource>(
                    std::string(VANTOREL_FIXTURES) + "/devices/sys-usb"))
                    .chargingDevices()
                    .empty());
    // A missing root gives no entries at all, not an empty list.
    EXPECT_FALSE(SysfsUsbDeviceSource("/nonexistent").entries());

    // Only digits followed directly by "mA" parse; a sign, a space, a missing unit or missing
    // digits give nothing.
    EXPECT_EQ(SysfsUsbDeviceSource::milliamps("500mA"), 500);
    EXPECT_EQ(SysfsUsbDeviceSource::milliamps("0mA"), 0);
    for (const char* bad : {"", "mA", "500", "-2mA", "5x0mA", "500 mA"})
        EXPECT_EQ(SysfsUsbDeviceSource::milliamps(bad), std::nullopt) << bad;
}
