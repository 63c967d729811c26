/*
 * Tests LiveBatteryService as a latest-value broadcaster. update stores the newest LiveBattery as
 * current() and pushes it to every open stream. A new stream starts with the current value, if
 * there is one, and then gets each later update in order. Cancelling or destroying a stream lowers
 * subscriberCount. Destroying the service finishes open streams once their buffered values are
 * read. The last test races a producer thread against new subscribers to show that no stale value
 * is replayed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/sensors/LiveBatteryService.h"

using namespace vantorel;
using namespace std::chrono_literals;

namespace {

// Only the charge percent differs between readings, so every update in these tests is identified
// by that one number.
LiveBattery live(double percent) {
    LiveBattery b;
    b.snapshot.chargePercent = percent;
    b.powerSource = PowerSource::battery;
    return b;
}

// Collects only the percents already buffered. It stops at the first empty tryNext and never waits
// for more.
std::vector<double> drain(AsyncStream<LiveBattery>& s) {
    std::vector<double> out;
    while (auto v = s.tryNext()) out.push_back(v->snapshot.chargePercent);
    return out;
}

TEST(LiveBatteryService, CurrentIsTheLastUpdateEvenWithoutSubscribers) {
    LiveBatteryService service;
    EXPECT_FALSE(service.current());
    service.update(live(80));
    service.update(live(79));
    ASSERT_TRUE(service.current());
    EXPECT_EQ(service.current()->snapshot.chargePercent, 79);
}

TEST(LiveBatteryService, StreamBeforeAnyUpdateStartsEmpty) {
    LiveBatteryService service;
    auto s = service.stream();
    EXPECT_TRUE(drain(s).empty());
    service.update(live(50));
    EXPECT_EQ(drain(s), std::vector<double>{50});
}

// Example: after updates 1, 2 and 3, the new stream gets 3, replayed on subscribe, and then 4.
// Neither 1 nor 2 is ever delivered to it.
TEST(LiveBatteryService, LateSubscriberGetsTheNewestThenOnlyLaterOnes) {
    LiveBatteryService service;
    service.update(live(1));
    service.update(live(2));
    service.update(live(3));
    auto s = service.stream();
    service.update(live(4));
    EXPECT_EQ(drain(s), (std::vector<double>{3, 4}));
}

TEST(LiveBatteryService, EverySubscriberGetsEveryUpdateInOrder) {
    LiveBatteryService service;
    auto a = service.stream();
    auto b = service.stream();
    for (double p : {10.0, 11.0, 12.0}) service.update(live(p));
    EXPECT_EQ(drain(a), (std::vector<double>{10, 11, 12}));
    EXPECT_EQ(drain(b), (std::vector<double>{10, 11, 12}));
}

TEST(LiveBatteryService, EndingOneSubscriptionLeavesTheOthers) {
    LiveBatteryService service;
    auto a = service.stream();
    auto b = service.stream();
    EXPECT_EQ(service.subscriberCount(), 2u);
    a.cancel();
    EXPECT_EQ(service.subscriberCount(), 1u);
    { auto c = service.stream(); }
    EXPECT_EQ(service.subscriberCount(), 1u);
    service.update(live(7));
    // A cancelled stream gets nothing from later updates.
    EXPECT_FALSE(a.tryNext());
    EXPECT_EQ(drain(b), std::vector<double>{7});
}

TEST(LiveBatteryService, AStreamOutlivingTheServiceEnds) {
    auto service = std::make_unique<LiveBatteryService>();
    auto s = service->stream();
    service->update(live(5));
    service.reset();
    // The buffered 5 is still handed out after the service is gone. The next call returns empty,
    // and the stream then reports finished.
    EXPECT_EQ(s.next(1s)->snapshot.chargePercent, 5);
    EXPECT_FALSE(s.next(1s));
    EXPECT_TRUE(s.isFinished());
}

// A subscriber that joins while updates are running never sees a value older
// than one it already received: values arrive strictly increasing.
TEST(LiveBatteryService, NewSubscriberNeverGoesBackInTime) {
    LiveBatteryService service;
    service.update(live(0));
    std::atomic<bool> stop{false};
    std::thread producer([&] {
        // Percents rise by one per update, so a drop or repeat seen by any subscriber means an
        // older value came after a newer one.
        for (int i = 1; !stop; ++i) service.update(live(i));
    });
    for (int round = 0; round < 200; ++round) {
        auto s = service.stream();
        // -1 is below the initial 0, so the first value received always passes.
        double last = -1;
        for (int k = 0; k < 20; ++k) {
            // Each wait has a one-second limit, and ASSERT ends the test if the producer stalls.
            auto v = s.next(1s);
            ASSERT_TRUE(v);
            ASSERT_GT(v->snapshot.chargePercent, last);
            last = v->snapshot.chargePercent;
        }
    }
    // stop is atomic so the producer thread sees it. The thread is joined before the service it
    // references is destroyed.
    stop = true;
    producer.join();
}

} // namespace
