/*
 * Tests the content view model through ModelFixture, which provides a live battery stream, a
 * window observation source, a visibility hook, a manual clock and scheduler, queues and
 * preferences. Each test builds a fixture with chosen machine capabilities or demo mode. It then
 * drives input with deliver, open, hide, settle or the fakes directly, and checks the published
 * header, time and consumption. Samples delivered while nothing is visible are held back and
 * published only when the popover or the statistics window becomes visible. Work posted to the
 * model's queue has no effect until the test drains or settles it.
 */
#include <gtest/gtest.h>

#include "ModelFixture.h"
#include "core/viewmodel/DemoData.h"

using namespace vantorel;
using namespace vantorel::testing;

// Each row pairs battery presence and process measurement with the header expected before any
// sample arrives. Right after construction, now is the fixture's start time t0 and consumption is
// empty.
TEST(ContentViewModel, StartUpHeaderByWhatTheMachineOffers) {
    const struct {
        bool hasBattery, canMeasure;
        HeaderViewModel header;
    } cases[] = {
        {true, true, HeaderViewModel::undefined()},
        {false, true, HeaderViewModel::noBattery()},
        {true, false, HeaderViewModel::noEnergyCounter()},
        {false, false, HeaderViewModel::noEnergyCounter()}, // the missing counter wins
    };
    for (const auto& c : cases) {
        ModelFixture f({.hasBattery = c.hasBattery, .canMeasureProcesses = c.canMeasure});
        // Streaming both flags into the message tells which row failed.
        EXPECT_EQ(f.model->header().get(), c.header) << c.hasBattery << c.canMeasure;
        EXPECT_EQ(f.model->now().get(), t0);
        EXPECT_EQ(f.model->consumption().get(), ConsumptionViewModel{});
    }
}

// In demo mode the header and groups come from DemoData with 60 covered minutes. A live sample or
// the popover appearing changes neither.
TEST(ContentViewModel, DemonstrationModeIgnoresEveryInput) {
    ModelFixture f({.demoMode = true});
    auto& m = *f.model;
    const auto header = DemoData::header();
    ASSERT_EQ(m.header().get(), header);
    EXPECT_EQ(m.consumption().get().groupList(), DemoData::groups());
    EXPECT_EQ(m.consumption().get().coveredMinutes, 60);

    // Nothing is listened to: no stream, no observation, no visibility hook.
    EXPECT_EQ(f.live.subscriberCount(), 0u);
    EXPECT_EQ(f.windowsObserved.subscriptions(), 0u);
    EXPECT_FALSE(f.visibility.onBecameVisible);

    f.live.update(onBattery(f.clock, 20));
    f.visibility.popoverDidAppear();
    f.settle();
    // Both executors stay empty after settling, so neither the sample nor the appearance scheduled
    // any work.
    EXPECT_EQ(f.queue.pending() + f.main.pending(), 0u);
    EXPECT_EQ(m.header().get(), header);
    EXPECT_EQ(m.consumption().get().groupList(), DemoData::groups());
}

// Five samples, 80 down to 76 percent and ten seconds apart, arrive while hidden, and the header
// subscriber sees none of them. Opening publishes exactly one header, with the newest charge, and
// counts one popover open in preferences.
TEST(ContentViewModel, SamplesWhileHiddenArePublishedOnceOnOpening) {
    ModelFixture f;
    auto& m = *f.model;
    std::vector<HeaderViewModel> published;
    auto sub = m.header().subscribe([&](const HeaderViewModel& h) { published.push_back(h); });

    LiveBattery last;
    for (int i = 0; i < 5; ++i) {
        // last keeps the final sample, 76 percent, so it can be delivered again as a value equal
        // to the current header.
        last = onBattery(f.clock, 80 - i);
        f.deliver(last);
        f.advance(10);
    }
    EXPECT_TRUE(published.empty());
    EXPECT_EQ(m.powerEpoch(), 1); // the session bookkeeping ran all the same

    f.open();
    ASSERT_EQ(published.size(), 1u);
    ASSERT_TRUE(published[0].asOnBattery());
    EXPECT_EQ(published[0].asOnBattery()->chargePercent, 76); // the newest
    EXPECT_EQ(m.now().get(), f.clock.now());
    EXPECT_EQ(f.prefs.getInt(UsageCounters::popoverOpensKey), 1);

    // Opening again without hiding has no second effect; an equal header notifies nobody.
    f.open();
    f.deliver(last);
    EXPECT_EQ(published.size(), 1u);
    EXPECT_EQ(f.prefs.getInt(UsageCounters::popoverOpensKey), 1);

    // Visible: each new sample is presented at once.
    f.deliver(onBattery(f.clock, 75));
    EXPECT_EQ(published.size(), 2u);

    // Hidden again: parked.
    f.hide();
    f.deliver(onBattery(f.clock, 74));
    EXPECT_EQ(published.size(), 2u);
}

// An open statistics window makes samples publish just as the popover does. Here 64 is parked
// until the window opens and the queue settles, 63 then shows at once, and after closing, 62 is
// parked again.
TEST(ContentViewModel, StatisticsWindowCountsAsVisible) {
    ModelFixture f;
    auto& m = *f.model;
    f.deliver(onBattery(f.clock, 64));
    EXPECT_EQ(m.header().get(), HeaderViewModel::undefined());

    m.setStatsWindowOpen(true);
    f.settle();
    EXPECT_TRUE(f.visibility.isStatsWindowVisible());
    ASSERT_TRUE(m.header().get().asOnBattery());
    EXPECT_EQ(m.header().get().asOnBattery()->chargePercent, 64);

    f.deliver(onBattery(f.clock, 63));
    EXPECT_EQ(m.header().get().asOnBattery()->chargePercent, 63);

    m.setStatsWindowOpen(false);
    f.settle();
    EXPECT_FALSE(f.visibility.isStatsWindowVisible());
    f.deliver(onBattery(f.clock, 62));
    EXPECT_EQ(m.header().get().asOnBattery()->chargePercent, 63);
}

TEST(ContentViewModel, DestroyedWhileASampleIsOnItsWay) {
    ModelFixture f;
    f.open();
    // The pending count is taken first, so the wait below ends only once the live update has
    // actually reached the model's queue.
    const auto before = f.queue.pending();
    f.live.update(onBattery(f.clock, 50));
    ASSERT_TRUE(eventually([&] { return f.queue.pending() > before; }));
    // The weak pointer expiring proves the fixture held the last strong reference. The later
    // settle and appearance must then run without a model, and the live stream must have lost its
    // subscriber.
    std::weak_ptr<ContentViewModel> weak = f.model;
    f.model.reset();
    EXPECT_TRUE(weak.expired());
    f.settle(); // the queued sample finds nobody and does nothing
    f.visibility.popoverDidAppear();
    f.settle();
    EXPECT_EQ(f.live.subscriberCount(), 0u);
}

// A failed observation is logged with its error and delay, and it is resubscribed only after the
// scheduler clock passes the backoff. The delay doubles from 1 s to 2 s on a second failure in a
// row.
TEST(ContentViewModel, AFailedObservationIsLoggedAndListenedToAgainWithBackoff) {
    LogCapture log("ContentViewModel");
    ModelFixture f;
    f.open();
    auto first = f.windowsObserved.latest();
    first->fail("disk I/O error");
    // The listening runs on the model's queue: the test runs that queue.
    const auto onQueue = [&](auto condition) {
        return eventually([&] {
            f.queue.drain();
            return condition();
        });
    };
    ASSERT_TRUE(onQueue([&] { return !log.lines().empty(); }));
    EXPECT_NE(log.lines().back().find("disk I/O error"), std::string::npos);
    EXPECT_NE(log.lines().back().find("in 1 s"), std::string::npos);

    // Not before the backoff has passed on the scheduler's clock.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    f.queue.drain();
    EXPECT_EQ(f.windowsObserved.subscriptions(), 1u);
    f.scheduler.advance(durationFromSeconds(1));
    ASSERT_TRUE(onQueue([&] { return f.windowsObserved.subscriptions() == 2u; }));

    // A second failure in a row waits twice as long.
    f.windowsObserved.latest()->fail("disk I/O error");
    ASSERT_TRUE(onQueue([&] { return log.lines().size() == 2u; }));
    EXPECT_NE(log.lines().back().find("in 2 s"), std::string::npos);
    // Half of the 2 s backoff has passed, so the count must still be two.
    f.scheduler.advance(durationFromSeconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    f.queue.drain();
    EXPECT_EQ(f.windowsObserved.subscriptions(), 2u);
    f.scheduler.advance(durationFromSeconds(1));
    ASSERT_TRUE(onQueue([&] { return f.windowsObserved.subscriptions() == 3u; }));

    // The new observation's values reach the queue again.
    const auto before = f.queue.pending();
    // A value offered on the third observation must enqueue work again, showing the fresh
    // subscription is connected. The settle then runs that work.
    f.windowsObserved.latest()->offer(7);
    EXPECT_TRUE(eventually([&] { return f.queue.pending() > before; }));
    f.settle();
}
