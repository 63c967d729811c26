/*
 * Tests for NotificationActionHandler, which answers notification responses by category and
 * action. A quit action passes a QuitTarget to the quit callback, a default tap routes through
 * NotificationRouter or opens a night, and each handled tap is counted in the funnel.
 * HandlerFixture::respond checks that the completion runs synchronously inside didReceive while
 * every effect waits for the main executor. It then drains that executor so the test can inspect
 * quits, nights, the route and the tap counts.
 */
#include <gtest/gtest.h>

#include <map>

#include "FakeNotificationCenter.h"
#include "core/alerts/NotificationActionHandler.h"
#include "core/alerts/NotificationFunnel.h"

using namespace vantorel;

namespace {

using Kind = NotificationPolicy::Kind;

struct TapCountingFunnel final : NotificationFunnel {
    std::map<Kind, int> shown, tapped;
    void noteNotificationShown(Kind k) override { ++shown[k]; }
    void noteNotificationTapped(Kind k) override { ++tapped[k]; }
};

struct HandlerFixture {
    NotificationRouter router;
    TapCountingFunnel funnel;
    ManualExecutor main;
    std::vector<std::string> quits, nights;
    std::optional<NotificationActionHandler> handler;

    explicit HandlerFixture(bool withOpenNight = true) {
        std::function<void(const std::string&)> openNight;
        // With no opener, the handler gets an empty std::function for night taps.
        if (withOpenNight) openNight = [this](const std::string& id) { nights.push_back(id); };
        handler.emplace(router, &funnel, openNight, [this](const QuitTarget& t) { quits.push_back(t.name); }, main);
    }

    // Answers a response; checks the completion ran before any effect.
    void respond(const std::string& action, const std::string& category, std::map<std::string, std::string> info) {
        // The request id is fixed. The content carries the title, body, category and user info.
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

// registerIn replaces the categories already set rather than adding to them. The drain category
// has the Quit action, the night category has none, and the handler becomes the delegate.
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
    // A quit without a group name quits nothing but still counts as a drain tap. A tap on a drain
    // notification routes to its group id. A night tap goes to the opener instead of the router.
    // An empty category counts as the adapter kind and routes with no app. A dismissal or an
    // unknown action counts nothing.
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
    // Built without a night opener.
    HandlerFixture f(false);
    f.respond("default", "vantorel.night", {{"nightGapID", "2025-03-01T22:00:00Z"}});
    EXPECT_FALSE(f.router.route());
    EXPECT_EQ(f.funnel.tapped, (std::map<Kind, int>{{Kind::night, 1}}));
}

// The same drain info tapped twice still gives two routes with different ids, so observers see
// each tap.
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

// The notification carries the application as it was measured, so its Quit
// reaches those processes and nothing that took their pids since.
TEST(NotificationActionHandler, TheQuitReachesTheApplicationAsTheNotificationNamedIt) {
    const QuitTarget player{"Player", "b:org.example.Player", {"org.example.Player", "org.example.PlayerHelper"},
                            {{501, 77}, {502, 18446744073709551615ull}}};
    HandlerFixture f;
    std::vector<QuitTarget> targets;
    // Replaced with a handler that keeps whole targets, so every field of the parsed target can be
    // compared.
    f.handler.emplace(f.router, &f.funnel, nullptr, [&](const QuitTarget& t) { targets.push_back(t); }, f.main);
    // drainInfo and quitTarget must round-trip every field of the target.
    f.respond("vantorel.quit", "vantorel.drain", NotificationActionHandler::drainInfo(player));
    EXPECT_EQ(targets, std::vector<QuitTarget>{player});

    // Damaged or missing parts name nothing; the name alone still quits by it.
    const struct {
        const char* name;
        std::map<std::string, std::string> info;
        std::optional<QuitTarget> target;
    } cases[] = {
        {"only a name", {{"groupName", "Player"}}, QuitTarget{"Player", "", {}, {}}},
        {"no name", {{"groupID", "g"}, {"processes", "501:77"}}, std::nullopt},
        {"damaged processes",
         {{"groupName", "Player"}, {"processes", "501:77 x:1 502: :9 -4:3 0:1 503:12a 504:8"}, {"bundleIDs", "\n\na\n"}},
         QuitTarget{"Player", "", {"a"}, {{501, 77}, {504, 8}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NotificationActionHandler::quitTarget({"r", {"t", "b", "vantorel.drain", c.info}}), c.target);
    }
}
