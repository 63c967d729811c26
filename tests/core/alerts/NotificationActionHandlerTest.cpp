#include <gtest/gtest.h>

#include <map>

#include "FakeNotificationCenter.h"
#include "core/alerts/NotificationActionHandler.h"
#include "core/alerts/NotificationFunnel.h"

using namespace vantorel;

namespace {

using Kind = NotificationPolicy::Kind;

struct CountingFunnel final : NotificationFunnel {
    std::map<Kind, int> shown, tapped;
    void noteNotificationShown(Kind k) override { ++shown[k]; }
    void noteNotificationTapped(Kind k) override { ++tapped[k]; }
};

struct HandlerFixture {
    NotificationRouter router;
    CountingFunnel funnel;
    ManualExecutor main;
    std::vector<std::string> quits, nights;
    std::optional<NotificationActionHandler> handler;

    explicit HandlerFixture(bool withOpenNight = true) {
        std::function<void(const std::string&)> openNight;
        if (withOpenNight) openNight = [this](const std::string& id) { nights.push_back(id); };
        handler.emplace(router, &funnel, openNight, [this](const std::string& n) { quits.push_back(n); }, main);
    }

    // Answers a response; checks the completion ran before any effect.
    void respond(const std::string& action, const std::string& category, std::map<std::string, std::string> info) {
        NotificationCenter::Response r{action, {"req-1", {"t", "b", category, std::move(info)}}};
        bool completed = false;
        const auto before = router.route();
        const auto quitCount = quits.size(), nightCount = nights.size();
        handler->didReceive(r, [&] {
            completed = true;
            EXPECT_TRUE(quits.size() == quitCount && nights.size() == nightCount && router.route() == before)
                << "effects wait for the main thread";
        });
        EXPECT_TRUE(completed);
        main.drain();
    }
};

const std::map<std::string, std::string> drainInfo{{"groupID", "org.example.Player"}, {"groupName", "Player"}};

} // namespace

TEST(NotificationActionHandler, RegistersBothCategoriesAndBecomesTheDelegate) {
    HandlerFixture f;
    FakeNotificationCenter center;
    center.categories = {{"old", {}}};
    f.handler->registerIn(center);
    const std::vector<NotificationCenter::Category> expected{
        {"vantorel.drain", {{"vantorel.quit", "Quit"}}},
        {"vantorel.night", {}},
    };
    EXPECT_EQ(center.categories, expected);
    EXPECT_EQ(center.delegate, &*f.handler);
}

TEST(NotificationActionHandler, RoutesAndCountsEachKindOfAnswer) {
    struct Case {
        const char* name;
        std::string action, category;
        std::map<std::string, std::string> info;
        std::vector<std::string> quits, nights;
        bool routed;
        std::optional<std::string> routeApp;
        std::map<Kind, int> tapped;
    };
    const Case cases[] = {
        {"quit on a drain notification", "vantorel.quit", "vantorel.drain", drainInfo, {"Player"}, {}, false, {},
         {{Kind::drain, 1}}},
        {"quit without a group name", "vantorel.quit", "vantorel.drain", {{"groupID", "g"}}, {}, {}, false, {},
         {{Kind::drain, 1}}},
        {"tap on a drain notification", "default", "vantorel.drain", drainInfo, {}, {}, true, "org.example.Player",
         {{Kind::drain, 1}}},
        {"tap on a night report", "default", "vantorel.night", {{"nightGapID", "2025-03-01T22:00:00Z"}}, {},
         {"2025-03-01T22:00:00Z"}, false, {}, {{Kind::night, 1}}},
        {"tap on the adapter notification", "default", "", {}, {}, {}, true, std::nullopt, {{Kind::adapter, 1}}},
        {"dismissal", "dismiss", "vantorel.drain", drainInfo, {}, {}, false, {}, {}},
        {"unknown action", "other", "vantorel.night", {{"nightGapID", "x"}}, {}, {}, false, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HandlerFixture f;
        f.respond(c.action, c.category, c.info);
        EXPECT_EQ(f.quits, c.quits);
        EXPECT_EQ(f.nights, c.nights);
        EXPECT_EQ(f.router.route().has_value(), c.routed);
        if (c.routed) {
            EXPECT_EQ(f.router.route()->appID, c.routeApp);
            EXPECT_EQ(f.router.route()->nightGap, std::nullopt);
        }
        EXPECT_EQ(f.funnel.tapped, c.tapped);
        EXPECT_TRUE(f.funnel.shown.empty());
    }
}

TEST(NotificationActionHandler, NightTapWithoutOpenerDoesNothingButCounts) {
    HandlerFixture f(false);
    f.respond("default", "vantorel.night", {{"nightGapID", "2025-03-01T22:00:00Z"}});
    EXPECT_FALSE(f.router.route());
    EXPECT_EQ(f.funnel.tapped, (std::map<Kind, int>{{Kind::night, 1}}));
}

TEST(NotificationActionHandler, EveryTapIsANewRoute) {
    HandlerFixture f;
    std::vector<NotificationRouter::Route> heard;
    auto sub = f.router.observeRoute([&](const auto& r) {
        if (r) heard.push_back(*r);
    });
    f.respond("default", "vantorel.drain", drainInfo);
    f.respond("default", "vantorel.drain", drainInfo);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_NE(heard[0].id, heard[1].id);
}
