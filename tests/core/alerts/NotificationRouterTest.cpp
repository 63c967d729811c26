/*
 * Checks that the router sends every open request to its observer as a new route with its own id,
 * and sends a cleared route once. Two stats requests for one app differ by id, a night request
 * carries its gap and no app, and a second clear adds nothing.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/alerts/NotificationRouter.h"

using namespace vantorel;

TEST(NotificationRouter, EveryRequestIsANewRouteAndClearingIsHeardOnce) {
    NotificationRouter router;
    std::vector<std::optional<NotificationRouter::Route>> heard;
    auto sub = router.observeRoute([&](const auto& route) { heard.push_back(route); });

    router.openStats(std::string("org.example.Editor"));
    router.openStats(std::string("org.example.Editor"));
    SessionGap gap;
    gap.startedAt = Instant::fromMillis(1'740'787'200'000);
    gap.endedAt = Instant::fromMillis(1'740'816'000'000);
    router.openNight(gap);
    router.clear();
    router.clear();

    // Five calls but four events: the second clear finds the route already empty and is not sent
    // again.
    ASSERT_EQ(heard.size(), 4u);
    ASSERT_TRUE(heard[0] && heard[1] && heard[2]);
    EXPECT_EQ(heard[0]->appID, "org.example.Editor");
    EXPECT_EQ(heard[1]->appID, "org.example.Editor");
    EXPECT_NE(heard[0]->id, heard[1]->id) << "two taps for one application are two routes";
    EXPECT_EQ(heard[2]->nightGap, gap);
    EXPECT_EQ(heard[2]->appID, std::nullopt);
    EXPECT_EQ(heard[3], std::nullopt);
    EXPECT_EQ(router.route(), std::nullopt);
}
