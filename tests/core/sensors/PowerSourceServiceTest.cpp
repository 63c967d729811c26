/*
 * Tests PowerSourceService against a fixture notifier. makeEventStream subscribes one source on
 * the notifier, and each notify() buffers one event in the current stream. Only one stream is live
 * at a time: making another finishes the previous one but keeps the single subscription. Ending
 * the stream, calling stop(), or destroying the service removes the subscription and finishes the
 * stream. When subscribing fails, the stream stays open but never yields.
 */
#include <gtest/gtest.h>

#include <thread>

#include "core/platform/fixture/FixturePowerSourceNotifier.h"
#include "core/sensors/PowerSourceService.h"

using namespace vantorel;
using namespace std::chrono_literals;

namespace {

// Counts only the events already buffered, without waiting.
int count(AsyncStream<PowerSourceService::Event>& s) {
    int n = 0;
    while (s.tryNext()) ++n;
    return n;
}

TEST(PowerSourceService, BurstsAreBufferedOneEventEach) {
    FixturePowerSourceNotifier notifier;
    PowerSourceService service(notifier);
    auto events = service.makeEventStream();
    EXPECT_TRUE(service.isListening());
    // Five notifications made before any read give five events, so a burst is not merged into one.
    for (int i = 0; i < 5; ++i) notifier.notify();
    EXPECT_EQ(count(events), 5);
}

TEST(PowerSourceService, EventsFromAnotherThreadReachAWaitingConsumer) {
    FixturePowerSourceNotifier notifier;
    PowerSourceService service(notifier);
    auto events = service.makeEventStream();
    std::thread t([&] { notifier.notify(); });
    // next blocks for up to 2 s, which leaves the other thread time to notify.
    EXPECT_TRUE(events.next(2s));
    t.join();
}

TEST(PowerSourceService, EndingTheStreamRemovesTheSource) {
    FixturePowerSourceNotifier notifier;
    PowerSourceService service(notifier);
    {
        auto events = service.makeEventStream();
        EXPECT_EQ(notifier.subscriberCount(), 1u);
    }
    // Destroying the only stream stops listening and unsubscribes from the notifier.
    EXPECT_FALSE(service.isListening());
    EXPECT_EQ(notifier.subscriberCount(), 0u);
    notifier.notify(); // nothing to yield into, nothing breaks
    // A fresh stream subscribes anew. The notify made while no stream existed is not delivered,
    // which is why the count is 1.
    auto again = service.makeEventStream();
    notifier.notify();
    EXPECT_EQ(count(again), 1);
}

TEST(PowerSourceService, ASecondStreamFinishesTheFirstAndKeepsListening) {
    FixturePowerSourceNotifier notifier;
    PowerSourceService service(notifier);
    auto first = service.makeEventStream();
    notifier.notify();
    auto second = service.makeEventStream();
    EXPECT_EQ(notifier.subscriberCount(), 1u); // one source for both
    EXPECT_TRUE(first.isFinished());
    // The event buffered before the replacement can still be read, even though the stream is
    // finished.
    EXPECT_EQ(count(first), 1); // what it had buffered is still delivered
    EXPECT_FALSE(first.next(10ms));

    first.cancel(); // ending the replaced stream must not silence the new one
    EXPECT_TRUE(service.isListening());
    notifier.notify();
    EXPECT_EQ(count(second), 1);
}

TEST(PowerSourceService, StopFinishesTheStreamAndIsHarmlessWhenIdle) {
    FixturePowerSourceNotifier notifier;
    PowerSourceService idle(notifier);
    // stop is called twice on a service that never listened, to show that repeated calls do
    // nothing.
    idle.stop();
    idle.stop();

    PowerSourceService service(notifier);
    auto events = service.makeEventStream();
    service.stop();
    EXPECT_FALSE(service.isListening());
    EXPECT_TRUE(events.isFinished());
    EXPECT_FALSE(events.next(10ms));
}

TEST(PowerSourceService, WithoutANotificationSourceTheStreamNeverYields) {
    FixturePowerSourceNotifier notifier;
    notifier.setFailing(true);
    PowerSourceService service(notifier);
    auto events = service.makeEventStream();
    // setFailing makes the subscription fail, so isListening is false and the notify reaches no
    // stream. The stream is still not marked finished.
    EXPECT_FALSE(service.isListening());
    notifier.notify();
    EXPECT_FALSE(events.tryNext());
    EXPECT_FALSE(events.isFinished());
}

TEST(PowerSourceService, AStreamOutlivingTheServiceEnds) {
    FixturePowerSourceNotifier notifier;
    auto service = std::make_unique<PowerSourceService>(notifier);
    auto events = service->makeEventStream();
    service.reset();
    // Destroying the service unsubscribes from the notifier and finishes the stream the test still
    // holds.
    EXPECT_EQ(notifier.subscriberCount(), 0u);
    EXPECT_TRUE(events.isFinished());
}

} // namespace
