/*
 * Checks that UeventPowerSupplyNotifier::isPowerSupplyEvent accepts only kernel uevent datagrams
 * whose SUBSYSTEM field is power_supply. It also checks that a notifier can be subscribed to and
 * destroyed several times in a row. Datagrams are built as NUL-separated fields.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/platform/linux/UeventPowerSupplyNotifier.h"

using namespace vantorel;

namespace {

// Appends a NUL after every part, so {"a", "b"} gives "a\0b\0". The std::string keeps the embedded
// zeros because each part is appended with its own length.
std::string datagram(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (auto p : parts) {
        out += p;
        out += '\0';
    }
    return out;
}

TEST(UeventPowerSupplyNotifier, OnlyKernelPowerSupplyEventsCount) {
    struct Case {
        std::string text;
        bool expected;
    };
    // The unterminated case passes its length, 46, because a C string literal stops at its first
    // NUL. The 46 is 10 bytes for "change@/x\0", 14 for "ACTION=change\0" and 22 for the last
    // field.
    const Case cases[] = {
        {datagram({"change@/devices/LNXSYSTM:00/LNXSYBUS:00/PNP0C0A:00/power_supply/BAT0", "ACTION=change",
                   "DEVPATH=/devices/LNXSYSTM:00/LNXSYBUS:00/PNP0C0A:00/power_supply/BAT0", "SUBSYSTEM=power_supply",
                   "POWER_SUPPLY_NAME=BAT0", "POWER_SUPPLY_STATUS=Discharging", "SEQNUM=4711"}),
         true},
        {datagram({"change@/devices/platform/USBC000:00/power_supply/ucsi-source-psy-USBC000:001", "ACTION=change",
                   "SUBSYSTEM=power_supply"}),
         true},
        // The last field may lack its terminator.
        {std::string("change@/x\0ACTION=change\0SUBSYSTEM=power_supply", 46), true},
        {datagram({"add@/devices/pci0000:00/0000:00:14.0/usb1/1-2", "ACTION=add", "SUBSYSTEM=usb"}), false},
        {datagram({"change@/devices/virtual/net/wlan0", "ACTION=change", "SUBSYSTEM=net",
                   "POWER_SUPPLY_NAME=fake"}),
         false},
        // A value that merely contains the words is no subsystem.
        {datagram({"change@/x", "ACTION=change", "DEVNAME=SUBSYSTEM=power_supply"}), false},
        {datagram({"libudev", "SUBSYSTEM=power_supply"}), false},
        {"", false},
        {"change@/x", false},
    };
    for (const auto& c : cases) EXPECT_EQ(UeventPowerSupplyNotifier::isPowerSupplyEvent(c.text), c.expected) << c.text;
}

// Subscribing starts the listener and destroying the notifier stops it,
// whether or not the kernel lets this process listen.
TEST(UeventPowerSupplyNotifier, StartsAndStopsCleanly) {
    // Three rounds create and destroy a notifier in turn, each with two subscribers.
    for (int i = 0; i < 3; ++i) {
        UeventPowerSupplyNotifier notifier;
        auto a = notifier.subscribe([] {});
        auto b = notifier.subscribe([] {});
        // Where listening is denied, both subscriptions fail alike. The test demands only that
        // they agree, not that they succeed.
        EXPECT_EQ(a.has_value(), b.has_value());
    }
}

} // namespace
