#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/support/Clock.h"
#include "core/support/Scheduler.h"

using namespace vantorel;
using namespace std::chrono_literals;

TEST(ManualClock, SleepMovesWallAndElapsedButNotUptime) {
    ManualClock clock;
    const auto wall = clock.now();
    const auto up = clock.uptime();
    const auto el = clock.elapsed();
    clock.sleep(1h);
    EXPECT_EQ(clock.now().secondsSince(wall), 3600.0);
    EXPECT_EQ(clock.uptime(), up);
    EXPECT_EQ(clock.elapsed() - el, 1h);
    clock.setWall(wall); // set back: intervals on elapsed() stay positive
    EXPECT_GT(clock.elapsed(), el);
}

TEST(SystemClock, ElapsedNeverBehindUptime) {
    auto& c = SystemClock::shared();
    // Read in this order: on a machine that never slept the two clocks run
    // level, and the later reading must not be the one compared as smaller.
    const auto up = c.uptime();
    EXPECT_GE(c.elapsed(), up);
    EXPECT_GT(c.now().millis(), 1'700'000'000'000);
}

TEST(VirtualScheduler, AnHourOfTenSecondTimersRunsInstantly) {
    ManualClock clock;
    VirtualScheduler scheduler(clock);
    std::vector<Duration> fired;
    const auto start = clock.elapsed();
    auto timer = scheduler.every(0s, 10s, 2s, [&] { fired.push_back(clock.elapsed() - start); });
    const auto wallStart = std::chrono::steady_clock::now();
    scheduler.advance(1h);
    EXPECT_LT(std::chrono::steady_clock::now() - wallStart, 1s);
    ASSERT_EQ(fired.size(), 361u); // at once, then every 10 s up to and including 3600 s
    EXPECT_EQ(fired.front(), 0s);
    EXPECT_EQ(fired[1], 10s);
    EXPECT_EQ(fired.back(), 3600s);
    EXPECT_EQ(clock.elapsed() - start, 1h);
}

TEST(VirtualScheduler, CancelledAndDestroyedTimersNeverFire) {
    ManualClock clock;
    VirtualScheduler scheduler(clock);
    int a = 0, b = 0, c = 0;
    auto ta = scheduler.after(5s, [&] { ++a; });
    {
        auto tb = scheduler.after(5s, [&] { ++b; });
    }
    auto tc = scheduler.every(1s, 1s, 0s, [&] {
        if (++c == 3) ta.cancel();
    });
    scheduler.advance(10s);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(c, 10);
}

TEST(VirtualScheduler, TimerDueDuringSleepFiresOnceAtWake) {
    ManualClock clock;
    VirtualScheduler scheduler(clock);
    int ticks = 0;
    auto t = scheduler.every(10s, 10s, 2s, [&] { ++ticks; });
    scheduler.sleepMachine(1h);
    EXPECT_EQ(ticks, 1); // no burst of 360 catch-up ticks
    scheduler.advance(10s);
    EXPECT_EQ(ticks, 2);
}

TEST(VirtualScheduler, TasksMaySchedule) {
    ManualClock clock;
    VirtualScheduler scheduler(clock);
    std::vector<int> order;
    TimerHandle inner;
    auto outer = scheduler.after(1s, [&] {
        order.push_back(1);
        inner = scheduler.after(1s, [&] { order.push_back(2); });
    });
    scheduler.advance(5s);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(ThreadScheduler, FiresRealTimersInOrder) {
    ThreadScheduler scheduler;
    std::mutex m;
    std::vector<int> order;
    std::atomic<int> done{0};
    auto t2 = scheduler.after(300ms, [&] { std::lock_guard l(m); order.push_back(2); ++done; });
    auto t1 = scheduler.after(10ms, [&] { std::lock_guard l(m); order.push_back(1); ++done; });
    auto never = scheduler.after(20ms, [&] { std::lock_guard l(m); order.push_back(99); });
    never.cancel();
    // Generous: a loaded machine may run the timer thread late, never out of order.
    for (int i = 0; i < 2000 && done < 2; ++i) std::this_thread::sleep_for(5ms);
    std::lock_guard l(m);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(ThreadScheduler, RunsPostedTasksInOrderBetweenItsTimers) {
    ThreadScheduler scheduler("post-test");
    std::mutex mutex;
    std::vector<std::string> order;
    auto note = [&](std::string what) {
        std::lock_guard lock(mutex);
        order.push_back(std::move(what));
    };
    scheduler.post([&] { note("a"); });
    scheduler.post([&] { note("b"); });
    std::promise<void> fired;
    auto timer = scheduler.after(20ms, [&] {
        note("timer");
        // Posted from the thread itself: runs without another wake-up.
        scheduler.post([&] {
            note("from timer");
            fired.set_value();
        });
    });
    ASSERT_EQ(fired.get_future().wait_for(60s), std::future_status::ready);
    EXPECT_EQ(scheduler.sync([] { return 7; }), 7);
    std::lock_guard lock(mutex);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "timer", "from timer"}));
}

// A timer with room to be late waits for the next one due, so the two share
// one wake-up; a timer never runs early.
TEST(ThreadScheduler, ATolerantTimerRidesTheWakeUpOfTheNextOne) {
    ThreadScheduler scheduler("tolerance-test");
    const auto start = std::chrono::steady_clock::now();
    std::mutex mutex;
    std::vector<std::pair<std::string, std::chrono::steady_clock::duration>> ran;
    std::promise<void> done;
    auto note = [&](std::string what) {
        std::lock_guard lock(mutex);
        ran.emplace_back(std::move(what), std::chrono::steady_clock::now() - start);
    };
    // The strict one first and far off: the tolerant one, added later, is
    // never already due at a wake-up of its own, however slowly this thread runs.
    auto strict = scheduler.after(1000ms, [&] {
        note("strict");
        done.set_value();
    });
    auto tolerant = scheduler.every(50ms, 10s, 10s, [&] { note("tolerant"); });
    ASSERT_EQ(done.get_future().wait_for(60s), std::future_status::ready);
    std::lock_guard lock(mutex);
    ASSERT_EQ(ran.size(), 2u);
    EXPECT_EQ(ran[0].first, "tolerant");
    EXPECT_GE(ran[0].second, 999ms) << "ran on a wake-up of its own";
    EXPECT_GE(ran[1].second, 999ms);
}
