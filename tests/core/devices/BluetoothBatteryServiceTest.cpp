/*
 * Exercises BluetoothBatteryService in two roles: decoding earbud advertisements into
 * WirelessDevice readings, and driving a battery-service read through a BluetoothCentral.
 * RecordingBluetoothCentral records each call the service makes as a string, so the tests check
 * the exact order. A powered-on state with an attached central asks for connected peripherals,
 * connects them and starts a scan; didConnect, didDiscoverServices and didDiscoverCharacteristics
 * then lead to a read, and a valid value ends in a cancel. Observers are told only of changes, and
 * readings outlast stop() and failed connects.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/platform/fixture/RecordingBluetoothCentral.h"
#include "core/sensors/BluetoothBatteryService.h"

using namespace vantorel;
using Peripheral = BluetoothCentral::Peripheral;

namespace {
// A lowercase UUID; the device id comes back in upper case.
const std::string kBudsId = "0c1a2b3c-0000-4000-8000-000000000001";

// Byte 8 of 0xFF and byte 9 of 0x0F leave every level from 1 to 100 unchecked; bytes 14, 15 and 16
// are bud A, bud B and the case.
Bytes ad(std::uint8_t b14, std::uint8_t b15, std::uint8_t b16) {
    Bytes d(17, 0);
    d[0] = 0x4C;
    d[2] = 0x07;
    d[3] = 0x19;
    d[8] = 0xFF;
    d[9] = 0x0F;
    d[14] = b14;
    d[15] = b15;
    d[16] = b16;
    return d;
}
} // namespace

TEST(BluetoothBatteryService, EarbudReadings) {
    // Every block from ad has a valid prefix and length, so the result is dereferenced unchecked.
    const auto decode = [](Bytes b) { return *AirPodsAdvertisement::fromManufacturerData(b); };
    // Buds at 40 and 70, the second charging.
    auto d = BluetoothBatteryService::device(decode(ad(40, 0x80 | 70, 90)), "AirPods Pro", kBudsId);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->id, "0C1A2B3C-0000-4000-8000-000000000001");
    // percent is the lower of the two buds, 40, and isCharging is set by bud B's top bit.
    EXPECT_EQ(d->percent, 40);
    EXPECT_EQ(d->caseLevel, 90);
    EXPECT_TRUE(d->isCharging);
    EXPECT_FALSE(d->isCaseOnly);
    EXPECT_EQ(d->kind, WirelessDevice::Kind::earbuds);
    // Case alone at 60.
    d = BluetoothBatteryService::device(decode(ad(0xFF, 0xFF, 0x80 | 60)), "AirPods Pro", kBudsId);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->percent, 60);
    // With only the case reporting, its level moves into percent, caseLevel stays empty and
    // isCaseOnly is set.
    EXPECT_EQ(d->caseLevel, std::nullopt);
    EXPECT_TRUE(d->isCaseOnly);
    EXPECT_TRUE(d->isCharging);
    // Nothing at all, or no name.
    EXPECT_FALSE(BluetoothBatteryService::device(decode(ad(0xFF, 0xFF, 0xFF)), "AirPods", kBudsId));
    EXPECT_FALSE(BluetoothBatteryService::device(decode(ad(40, 40, 40)), std::nullopt, kBudsId));
    // An empty name is refused like a missing one.
    EXPECT_FALSE(BluetoothBatteryService::device(decode(ad(40, 40, 40)), std::string(), kBudsId));
}

TEST(BluetoothBatteryService, AdvertisementsPublishOnlyChanges) {
    BluetoothBatteryService service;
    int published = 0, raw = 0;
    // The subscription must stay alive for the callback to keep counting.
    auto sub = service.observeDevices([&](const auto&) { ++published; });
    // onRawPair fires for each decoded advertisement whose levels differ from the last ones seen.
    service.onRawPair = [&](const AirPodsAdvertisement&, const std::string&) { ++raw; };

    // A nameless peripheral still notes raw levels but gives no device.
    service.didDiscover({kBudsId, std::nullopt}, ad(40, 70, 90));
    EXPECT_EQ(raw, 1);
    EXPECT_EQ(published, 0);

    service.didDiscover({kBudsId, "AirPods Pro"}, ad(40, 70, 90));
    EXPECT_EQ(raw, 1);  // same levels as before
    EXPECT_EQ(published, 1);
    service.didDiscover({kBudsId, "AirPods Pro"}, ad(40, 70, 90));
    // An identical repeat publishes nothing.
    EXPECT_EQ(published, 1);
    EXPECT_EQ(raw, 1);

    // Foreign, short or missing data is ignored.
    Bytes shortData = ad(40, 70, 90);
    shortData.resize(16);
    service.didDiscover({kBudsId, "AirPods Pro"}, shortData);
    service.didDiscover({kBudsId, "AirPods Pro"}, std::nullopt);
    Bytes foreign = ad(10, 10, 10);
    // Changing the first byte breaks the prefix.
    foreign[0] = 0x06;
    service.didDiscover({kBudsId, "AirPods Pro"}, foreign);
    EXPECT_EQ(published, 1);
    EXPECT_EQ(raw, 1);

    // A new peripheral with its own levels fires both the raw callback and a publish.
    service.didDiscover({"other", "Beats Solo"}, ad(20, 0xFF, 0xFF));
    ASSERT_EQ(service.devices().size(), 2u);
    EXPECT_EQ(service.devices()[0].name, "Beats Solo");  // lowest charge first
    EXPECT_EQ(raw, 2);
}

TEST(BluetoothBatteryService, BatteryServiceReadAgainstAFakeCentral) {
    BluetoothBatteryService service;
    auto central = std::make_shared<RecordingBluetoothCentral>();
    const Peripheral mouse{"1111", "Work iPhone"};
    central->connected = {mouse};

    // Without an attached central, a state update makes no calls.
    central->current = BluetoothCentral::State::poweredOff;
    service.centralManagerDidUpdateState(*central);
    EXPECT_TRUE(central->calls.empty());

    service.attach(central);
    central->current = BluetoothCentral::State::poweredOn;
    service.centralManagerDidUpdateState(*central);
    // The order is: ask for connected peripherals offering service 180F, connect each of them,
    // then scan with duplicates allowed.
    EXPECT_EQ(central->calls, (std::vector<std::string>{"connected 180F", "connect 1111", "scan duplicates"}));
    // One read is pending for the one connected peripheral.
    EXPECT_EQ(service.pendingReads(), 1u);

    central->calls.clear();
    service.didConnect(*central, mouse);
    // The service is found in its 128-bit lowercase form and characteristics are requested under
    // that same spelling; the later read uses "2a19" as discovered, so matching ignores case and
    // the short or long form.
    service.didDiscoverServices(*central, mouse, {"1800", "0000180f-0000-1000-8000-00805f9b34fb"});
    service.didDiscoverCharacteristics(*central, mouse, "180F", {"2A00", "2a19"});
    EXPECT_EQ(central->calls, (std::vector<std::string>{
                                  "discoverServices 1111 180F",
                                  "discoverCharacteristics 1111 0000180f-0000-1000-8000-00805f9b34fb 2A19",
                                  "read 1111 180F 2a19",
                              }));

    central->calls.clear();
    // A value of 101, an empty value, a missing value and a nameless peripheral make no reading
    // and no call.
    service.didUpdateValue(mouse, Bytes{101});
    service.didUpdateValue(mouse, Bytes{});
    service.didUpdateValue(mouse, std::nullopt);
    service.didUpdateValue({"1111", std::nullopt}, Bytes{50});
    EXPECT_TRUE(service.devices().empty());
    EXPECT_TRUE(central->calls.empty());

    // 0 is a valid level: the reading appears, the peripheral is cancelled and its pending read
    // cleared.
    service.didUpdateValue(mouse, Bytes{0});
    ASSERT_EQ(service.devices().size(), 1u);
    EXPECT_EQ(service.devices()[0].percent, 0);
    // The kind follows the peripheral's name, not the variable's.
    EXPECT_EQ(service.devices()[0].kind, WirelessDevice::Kind::phone);
    EXPECT_EQ(central->calls, (std::vector<std::string>{"cancel 1111"}));
    EXPECT_EQ(service.pendingReads(), 0u);

    // A failed connection drops the pending read but keeps the reading.
    service.centralManagerDidUpdateState(*central);
    service.didFailToConnect(mouse);
    EXPECT_EQ(service.pendingReads(), 0u);
    EXPECT_EQ(service.devices().size(), 1u);
}

TEST(BluetoothBatteryService, StopEndsTheScanAndKeepsReadings) {
    // stop on a service with no central changes nothing and publishes nothing, even when called
    // twice.
    BluetoothBatteryService never;
    int changes = 0;
    auto sub = never.observeDevices([&](const auto&) { ++changes; });
    never.stop();
    never.stop();
    EXPECT_TRUE(never.devices().empty());
    EXPECT_EQ(changes, 0);

    BluetoothBatteryService service;
    auto central = std::make_shared<RecordingBluetoothCentral>();
    central->connected = {{"a", "Keyboard"}, {"b", "Mouse"}};
    service.attach(central);
    service.centralManagerDidUpdateState(*central);
    service.didDiscover({kBudsId, "AirPods"}, ad(50, 50, 50));
    central->calls.clear();
    service.stop();
    // stop ends the scan, cancels each connected peripheral in order and detaches the central.
    EXPECT_EQ(central->calls, (std::vector<std::string>{"stopScan", "cancel a", "cancel b"}));
    EXPECT_FALSE(service.hasCentral());
    EXPECT_EQ(service.pendingReads(), 0u);
    // The earbud reading from the advertisement survives.
    EXPECT_EQ(service.devices().size(), 1u);
    service.stop();
    // A second stop makes no further calls.
    EXPECT_EQ(central->calls.size(), 3u);
}
