/*
 * Tests how the model decides which history periods it offers, when it rebuilds the consumption
 * list and what it publishes. Each test drives a `ModelFixture` step by step. The fixture has a
 * controllable clock, a work queue that `settle` drains, a stub aggregation that counts its calls
 * and returns canned impacts, and a store that takes completed windows. Visibility (`open`),
 * power-source samples and completed-window signals decide whether a rebuild runs, whether it is
 * held back, and whether its result replaces the list.
 */
#include <gtest/gtest.h>

#include "ModelFixture.h"

using namespace vantorel;
using namespace vantorel::testing;

namespace {

using P = HistoryPeriod;

// Builds an impact row whose key doubles as its display name, so list ids can be checked against
// the key.
GroupHistoricalImpact impact(const std::string& key, double watts) {
    GroupHistoricalImpact g;
    g.key = key;
    g.name = key;
    g.watts = watts;
    return g;
}

// Stores a completed 90 s window that ended `endsAgo` seconds before the clock's present.
void storeWindow(ModelFixture& f, double endsAgo) {
    EnergyWindow w;
    // The timestamp marks the window's start, so it goes back a further 90 s. For example, endsAgo
    // 30 gives a start 120 s ago and an end 30 s ago.
    w.timestamp = f.clock.now().addingSeconds(-endsAgo - 90);
    w.id = w.timestamp.identifier();
    w.durationSeconds = 90;
    w.totalEnergyWh = 0.2;
    ASSERT_TRUE(f.db->persistCompleted(w).ok());
}

// The store says a window was completed; the model rebuilds if anything is visible.
void windowCompleted(ModelFixture& f) {
    // The static counter is shared by every test in the process, so each offer carries a value no
    // earlier offer used.
    static std::int64_t count = 0;
    const auto before = f.queue.pending();
    f.windowsObserved.latest()->offer(++count);
    // Waits until the signal has actually queued work before `settle` drains it; settling first
    // could finish before the rebuild is enqueued.
    ASSERT_TRUE(eventually([&] { return f.queue.pending() > before; }));
    f.settle();
}

std::vector<std::string> ids(const ConsumptionViewModel& m) {
    std::vector<std::string> out;
    for (const auto& g : m.groupList()) out.push_back(g.id);
    return out;
}

} // namespace

TEST(ConsumptionRefresh, PeriodsOnOfferAndTheirResolution) {
    const auto now = t0;
    // `oldestAgo` is the age in seconds of the oldest stored window; nullopt means the store is
    // empty, and thirty minutes is still resolved then.
    const struct {
        const char* name;
        std::optional<double> oldestAgo; // s
        P selected;
        std::set<P> available;
        P resolved;
    } cases[] = {
        {"no window", std::nullopt, P::fourHours, {}, P::thirtyMinutes},
        {"50 min", 3000, P::oneHour, {P::thirtyMinutes}, P::thirtyMinutes},
        {"exactly an hour", 3600, P::oneHour, {P::thirtyMinutes, P::oneHour}, P::oneHour},
        {"90 min, four hours asked", 5400, P::fourHours, {P::thirtyMinutes, P::oneHour}, P::oneHour},
        {"five hours", 18000, P::fourHours, {P::thirtyMinutes, P::oneHour, P::fourHours}, P::fourHours},
    };
    for (const auto& c : cases) {
        std::optional<Instant> oldest;
        if (c.oldestAgo) oldest = now.addingSeconds(-*c.oldestAgo);
        const auto available = ContentViewModel::availableHistoryPeriods(oldest, now);
        EXPECT_EQ(available, c.available) << c.name;
        EXPECT_EQ(ContentViewModel::resolvedHistoryPeriod(c.selected, available), c.resolved) << c.name;
    }

    std::vector<EnergyWindow> windows(3);
    // At 1800 s the window sits exactly on the thirty-minute boundary and is kept. The one at 2400
    // s falls outside and is dropped.
    windows[0].timestamp = now.addingSeconds(-1800); // exactly at the start: in
    windows[1].timestamp = now.addingSeconds(-2400);
    windows[2].timestamp = now.addingSeconds(-60);
    const auto half = ContentViewModel::windowsForSelectedHistoryPeriod(windows, P::thirtyMinutes, now);
    ASSERT_EQ(half.size(), 2u);
    EXPECT_EQ(half[0].timestamp, windows[0].timestamp); // order kept
    EXPECT_EQ(half[1].timestamp, windows[2].timestamp);
}

// Five battery samples and two completed windows arrive while the model is closed. No
// notification, generation bump or aggregation call happens until `open`, which then yields
// exactly one header, then one list.
TEST(ConsumptionRefresh, ParkedWhileHiddenThenOneHeaderAndOneRefresh) {
    ModelFixture f;
    f.aggregation.impacts = {impact("editor", 4)};
    storeWindow(f, 30);
    std::vector<std::string> events;
    auto headerSub = f.model->header().subscribe([&](const HeaderViewModel&) { events.push_back("header"); });
    auto listSub = f.model->consumption().subscribe([&](const ConsumptionViewModel&) { events.push_back("list"); });

    for (int i = 0; i < 5; ++i) {
        f.deliver(onBattery(f.clock, 80 - i));
        f.advance(5);
    }
    windowCompleted(f);
    windowCompleted(f);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(f.model->consumptionGeneration(), 0);
    EXPECT_EQ(f.aggregation.calls, 0);

    f.open();
    EXPECT_EQ(events, (std::vector<std::string>{"header", "list"}));
    EXPECT_EQ(f.model->consumptionGeneration(), 1);
    EXPECT_EQ(f.aggregation.calls, 1);
    EXPECT_EQ(ids(f.model->consumption().get()), std::vector<std::string>{"editor"});
    // The only window is 30 s old, so nothing beyond thirty minutes is on offer.
    EXPECT_EQ(f.model->availableHistoryPeriods().get(), std::set<P>{P::thirtyMinutes});

    // Visible: a completed window rebuilds at once.
    windowCompleted(f);
    EXPECT_EQ(f.model->consumptionGeneration(), 2);
}

// On battery, only windows that belong to the stretch reaching the present count.
TEST(ConsumptionRefresh, OnBatteryOnlyTheRunReachingThePresentCounts) {
    ModelFixture f;
    f.aggregation.impacts = {impact("editor", 4)};
    f.open();
    f.deliver(onBattery(f.clock, 80));
    storeWindow(f, 30);
    windowCompleted(f);
    EXPECT_EQ(ids(f.model->consumption().get()), std::vector<std::string>{"editor"});

    // Ten quiet minutes on the same battery: the last window ended too long ago.
    f.advance(600);
    f.deliver(onBattery(f.clock, 79));
    windowCompleted(f);
    EXPECT_TRUE(f.model->consumption().get().kind.isListEmpty());
}

// A window that ended 40 minutes ago lies outside thirty minutes but inside an hour. On mains, the
// model moves to oneHour and aggregates that single window.
TEST(ConsumptionRefresh, FallsBackToALongerPeriodOnMainsButNotJustAfterUnplugging) {
    ModelFixture f;
    f.aggregation.impacts = {impact("editor", 4)};
    storeWindow(f, 40 * 60); // only the last hour holds a window
    f.open();
    f.deliver(onMains(f.clock, 80));
    windowCompleted(f);
    EXPECT_EQ(f.model->selectedHistoryPeriod(), P::oneHour);
    EXPECT_EQ(f.aggregation.lastWindowCount, 1u);
    EXPECT_EQ(ids(f.model->consumption().get()), std::vector<std::string>{"editor"});

    f.advance(60);
    f.deliver(onBattery(f.clock, 80)); // unplugged: back to thirty minutes
    f.advance(60);
    windowCompleted(f);
    EXPECT_EQ(f.model->selectedHistoryPeriod(), P::thirtyMinutes);
    EXPECT_TRUE(f.model->consumption().get().kind.isListEmpty());
}

// The window is 600 s old. After five more hours it is 18600 s old, past even four hours, so the
// aggregation sees zero windows.
TEST(ConsumptionRefresh, AFilledListStaysWhileThePowerSourceHolds) {
    ModelFixture f;
    f.aggregation.impacts = {impact("editor", 4)};
    storeWindow(f, 600);
    f.open();
    f.deliver(onMains(f.clock, 80));
    windowCompleted(f);
    ASSERT_EQ(ids(f.model->consumption().get()), std::vector<std::string>{"editor"});

    f.advance(5 * 3600); // nothing left in any period
    windowCompleted(f);
    EXPECT_EQ(f.aggregation.lastWindowCount, 0u);
    EXPECT_EQ(ids(f.model->consumption().get()), std::vector<std::string>{"editor"});

    f.deliver(onBattery(f.clock, 80)); // a new power source: the empty list is the truth
    windowCompleted(f);
    EXPECT_TRUE(f.model->consumption().get().kind.isListEmpty());
}

// The stub hands out "older" and then "newer" from its sequence. Calls are reset after opening, so
// only the two refreshes queued by the `setGroupHidden` calls are counted. Both run, but only one
// notification fires, and it carries "newer".
TEST(ConsumptionRefresh, AnOvertakenRefreshIsDropped) {
    ModelFixture f;
    f.aggregation.sequence = {{impact("older", 4)}, {impact("newer", 5)}};
    storeWindow(f, 30);
    f.open();
    f.settle();
    f.aggregation.calls = 0;
    int notified = 0;
    auto sub = f.model->consumption().subscribe([&](const ConsumptionViewModel&) { ++notified; });
    f.model->setGroupHidden("nobody", false);
    f.model->setGroupHidden("nobody", false);
    f.settle();
    EXPECT_EQ(f.aggregation.calls, 2);
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(ids(f.model->consumption().get()), std::vector<std::string>{"newer"});
}

// The same battery sample `b` is delivered twice. Only the published consumption changes in
// between, so the shift from heavy to normal comes from the model's machine watts, not from the
// sample's 30 W.
TEST(ConsumptionRefresh, TheVerdictWeighsThePublishedMachineWatts) {
    ModelFixture f;
    f.aggregation.impacts = {impact("editor", 15)};
    storeWindow(f, 30);
    f.open();
    auto b = onBattery(f.clock, 80);
    b.smoothedWatts = 30;
    f.deliver(b);
    EXPECT_EQ(f.model->header().get().asOnBattery()->verdict, BatteryVerdict::heavy);
    windowCompleted(f);
    f.deliver(b);
    EXPECT_EQ(f.model->header().get().asOnBattery()->verdict, BatteryVerdict::normal); // 15 W over the period
}
