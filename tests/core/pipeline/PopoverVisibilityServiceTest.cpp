/*
 * Tests PopoverVisibilityService's observers and hooks through a Recorder that logs every observer
 * callback and hook call, in order, as strings. The cases check that hooks fire once per real
 * change and that a missing hook is skipped. They also check that reassigning onBecameVisible
 * leaves the secondary hook, installed through PopoverVisibilityProtocol, still running. Finally,
 * the statistics window alone counts as watched, and isWatchedFromAnyThread reads correctly from
 * another thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "core/pipeline/PopoverVisibilityService.h"

using namespace vantorel;

namespace {

struct Recorder {
    PopoverVisibilityService service;
    std::vector<std::string> calls;
    // The subscriptions are members declared after service, so the service is built before they
    // subscribe, and they live exactly as long as the Recorder.
    Subscription visible = service.observeIsVisible([this](const bool& v) { calls.push_back(v ? "shown" : "gone"); });
    Subscription stats =
        service.observeIsStatsWindowVisible([this](const bool& v) { calls.push_back(v ? "stats" : "no stats"); });

    void installHooks() {
        service.onBecameVisible = [this] { calls.push_back("visible"); };
        // The loop installs its hook through its own view of the service.
        PopoverVisibilityProtocol& loopView = service;
        loopView.setOnBecameVisibleSecondary([this] {
            // The secondary hook logs whether the service already reports itself watched when it
            // runs, which shows that the visible state is set before the hook fires.
            calls.push_back(std::string("secondary ") + (service.isWatchedFromAnyThread() ? "watched" : "unwatched"));
        });
        service.onBecameHidden = [this] { calls.push_back("hidden"); };
    }
};

} // namespace

TEST(PopoverVisibilityService, AppearanceAndDisappearanceFireTheHooksOncePerChange) {
    using Steps = std::vector<void (PopoverVisibilityService::*)()>;
    const auto appear = &PopoverVisibilityService::popoverDidAppear;
    const auto disappear = &PopoverVisibilityService::popoverDidDisappear;
    struct Case {
        const char* name;
        Steps steps;
        std::vector<std::string> expected;
    };
    // A second appear, or a disappear with nothing shown, adds no entries, because observers and
    // hooks fire only when the state actually changes.
    const std::vector<Case> cases = {
        {"appear twice", {appear, appear}, {"shown", "visible", "secondary watched"}},
        {"disappear without appearing", {disappear}, {}},
        {"appear, disappear twice",
         {appear, disappear, disappear},
         {"shown", "visible", "secondary watched", "gone", "hidden"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder r;
        r.installHooks();
        for (auto step : c.steps) (r.service.*step)();
        EXPECT_EQ(r.calls, c.expected);
    }
}

TEST(PopoverVisibilityService, MissingHooksAreSkippedAndAReplacedHookIsTheOnlyOneCalled) {
    Recorder r;
    r.service.popoverDidAppear();
    r.service.popoverDidDisappear();
    EXPECT_EQ(r.calls, (std::vector<std::string>{"shown", "gone"}));

    r.installHooks();
    r.service.onBecameVisible = [&] { r.calls.push_back("replaced"); };
    r.calls.clear();
    r.service.popoverDidAppear();
    EXPECT_EQ(r.calls, (std::vector<std::string>{"shown", "replaced", "secondary watched"}));
}

TEST(PopoverVisibilityService, TheStatsWindowIsWatchedWithoutAnyHookAndEqualAssignmentsStaySilent) {
    Recorder r;
    r.installHooks();
    r.service.setIsStatsWindowVisible(true);
    EXPECT_TRUE(r.service.isWatchedFromAnyThread());
    EXPECT_TRUE(r.service.mirror());
    // Setting true again is an equal assignment and logs nothing.
    r.service.setIsStatsWindowVisible(true);
    r.service.popoverDidAppear();
    r.service.popoverDidDisappear();
    EXPECT_TRUE(r.service.isWatchedFromAnyThread()) << "the statistics window is still open";
    r.service.setIsStatsWindowVisible(false);
    EXPECT_FALSE(r.service.isWatchedFromAnyThread());
    EXPECT_EQ(r.calls, (std::vector<std::string>{"stats", "shown", "visible", "secondary watched", "gone", "hidden",
                                                 "no stats"}));
}

TEST(PopoverVisibilityService, TheMirrorIsReadFromAnotherThread) {
    PopoverVisibilityService service;
    std::atomic<int> phase{0};
    std::vector<bool> seen;
    std::thread loop([&] {
        // Each phase waits for the main thread's change, then reads the mirror once.
        for (int want = 1; want <= 4; ++want) {
            while (phase.load() != want) std::this_thread::yield();
            seen.push_back(service.isWatchedFromAnyThread());
            phase.store(want * 10);
        }
    });
    const std::vector<std::function<void()>> steps = {
        [&] { service.popoverDidAppear(); },
        [&] { service.setIsStatsWindowVisible(true); },
        [&] { service.popoverDidDisappear(); },
        [&] { service.setIsStatsWindowVisible(false); },
    };
    for (int i = 0; i < 4; ++i) {
        steps[i]();
        phase.store(i + 1);
        while (phase.load() != (i + 1) * 10) std::this_thread::yield();
    }
    loop.join();
    // After the popover disappears, the statistics window is still open, so the third read is
    // still true; only closing that window makes the mirror false.
    EXPECT_EQ(seen, (std::vector<bool>{true, true, true, false}));
}
