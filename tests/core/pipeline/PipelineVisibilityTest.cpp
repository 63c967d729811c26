/*
 * Drives the loop with a real PopoverVisibilityService and counts fetches on the fake machine.
 * With nothing visible, no usage samples are taken. The popover appearing causes one immediate
 * battery fetch and usage sampling for as long as it is shown, and hiding it stops that. The
 * statistics window alone restarts sampling without calling any hook.
 */
#include <gtest/gtest.h>

#include "PipelineFakes.h"
#include "core/pipeline/PopoverVisibilityService.h"

using namespace vantorel;
using fakes::Machine;

// The loop on the real visibility service: the tray scene's calls decide
// when it samples for the live figures.
TEST(PipelineVisibility, ThePopoverAndTheStatisticsWindowDecideTheLiveSamples) {
    Machine m;
    PopoverVisibilityService visibility;
    m.visibilityService = &visibility;
    m.battery.next = fakes::onMains();
    auto p = m.makePipeline();
    p->start();
    m.drain();
    m.run(60);
    EXPECT_EQ(m.usage.fetches, 0) << "nobody watching";

    int ownHook = 0;
    // This is installed before the popover appears, so the check below shows that the loop's
    // secondary hook runs alongside this one rather than replacing it.
    visibility.onBecameVisible = [&] { ++ownHook; };
    const int batteryBefore = m.battery.fetches;
    m.clock.advance(durationFromSeconds(3));
    visibility.popoverDidAppear();
    EXPECT_EQ(ownHook, 1) << "the loop's hook does not displace the view model's";
    EXPECT_EQ(m.battery.fetches, batteryBefore + 1) << "an immediate tick";
    EXPECT_EQ(m.liveSample.watchers.size(), 1u);
    m.run(30);
    const int watched = m.usage.fetches;
    EXPECT_GE(watched, 3);

    visibility.popoverDidDisappear();
    m.run(60);
    EXPECT_EQ(m.usage.fetches, watched);

    const int batteryQuiet = m.battery.fetches;
    visibility.setIsStatsWindowVisible(true);
    EXPECT_EQ(m.battery.fetches, batteryQuiet) << "the statistics window calls no hook";
    m.run(30);
    EXPECT_GE(m.usage.fetches, watched + 3);
    p->stop();
}
