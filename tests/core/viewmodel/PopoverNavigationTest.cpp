/*
 * Checks that each way out of the popover runs its side effects in a fixed order. Recorder turns
 * the four injected actions into one list of named steps and keeps every stats request. The stats
 * routes write one request, then prepare, open "stats" and activate. The settings routes change
 * the model's settings tab and methodology topic before the window steps, and subscriptions on
 * those two values record "tab" and "topic" as they notify.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ModelFixture.h"
#include "core/viewmodel/PopoverNavigation.h"

using namespace vantorel;
using namespace vantorel::testing;

namespace {

using Page = PopoverNavigation::StatsPage;

// Records every step the navigation takes, in order.
struct Recorder {
    // One list shared by all four callbacks, so a test compares the whole call order as a single
    // sequence.
    std::vector<std::string> steps;
    std::vector<PopoverNavigation::StatsRequest> requests;
    PopoverNavigation::Actions actions() {
        // The lambdas capture this, so the Recorder must outlive the navigation built from it;
        // each test declares it before the navigation, which is therefore destroyed first.
        return {.writeStatsNavigation =
                    [this](const PopoverNavigation::StatsRequest& r) {
                        // The request is stored before "write" is logged, so requests and steps
                        // grow together.
                        requests.push_back(r);
                        steps.push_back("write");
                    },
                .prepareForWindow = [this] { steps.push_back("prepare"); },
                .openWindow = [this](const std::string& id) { steps.push_back("open " + id); },
                .activate = [this] { steps.push_back("activate"); }};
    }
};

} // namespace

TEST(PopoverNavigation, EachStatsWayOutWritesItsRequestThenOpensTheWindowInOrder) {
    ModelFixture f;
    Recorder r;
    PopoverNavigation nav(*f.model, r.actions());
    SessionGap night;
    night.startedAt = t0;
    // An eight-hour gap; the table only checks that the written request carries a night at all.
    night.endedAt = t0.addingSeconds(8 * 3600);

    // One row per stats entry point, giving the request fields it must write: app, tab, session
    // and whether a night is attached.
    const struct {
        const char* name;
        std::function<void()> go;
        std::optional<std::string> appID;
        Page tab;
        std::optional<std::string> sessionID;
        bool night;
    } cases[] = {
        {"stats", [&] { nav.openStats(); }, std::nullopt, Page::session, std::nullopt, false},
        {"app page", [&] { nav.openAppPage("org.mozilla.firefox"); }, "org.mozilla.firefox", Page::session,
         std::nullopt, false},
        {"battery", [&] { nav.openBatteryStats(); }, std::nullopt, Page::battery, std::nullopt, false},
        {"sessions", [&] { nav.openSessions(std::nullopt); }, std::nullopt, Page::history, std::nullopt, false},
        {"one session", [&] { nav.openSessions("s-1"); }, std::nullopt, Page::history, "s-1", false},
        {"night", [&] { nav.openNight(night); }, std::nullopt, Page::history, std::nullopt, true},
    };
    for (const auto& c : cases) {
        // The same navigation serves every row, so both logs are cleared to leave each row only
        // its own calls.
        r.steps.clear();
        r.requests.clear();
        c.go();
        // "write" comes first, so the request is in place before the window opens and reads it.
        EXPECT_EQ(r.steps, (std::vector<std::string>{"write", "prepare", "open stats", "activate"})) << c.name;
        // ASSERT ends the row before requests[0] is read when no request, or more than one, was
        // written.
        ASSERT_EQ(r.requests.size(), 1u) << c.name;
        EXPECT_EQ(r.requests[0].appID, c.appID) << c.name;
        EXPECT_EQ(r.requests[0].tab, c.tab) << c.name;
        EXPECT_EQ(r.requests[0].sessionID, c.sessionID) << c.name;
        EXPECT_EQ(r.requests[0].night.has_value(), c.night) << c.name;
    }
}

TEST(PopoverNavigation, SettingsWriteTabAndTopicBeforeOpeningAndTheGearClearsTheTopic) {
    ModelFixture f;
    Recorder r;
    PopoverNavigation nav(*f.model, r.actions());
    // The subscriptions report only while tabSub and topicSub are alive, which covers the whole
    // test.
    auto tabSub = f.model->settingsTab().subscribe([&](const SettingsTab&) { r.steps.push_back("tab"); });
    auto topicSub = f.model->methodologyTopic().subscribe(
        [&](const std::optional<MethodologyTopic>&) { r.steps.push_back("topic"); });

    nav.openMethodology(MethodologyTopic::watts);
    // The tab notifies before the topic, and both come before the window is prepared.
    EXPECT_EQ(r.steps, (std::vector<std::string>{"tab", "topic", "prepare", "open settings", "activate"}));
    EXPECT_EQ(f.model->methodologyTopic().get(), MethodologyTopic::watts);

    // The same topic again: no notification, but the window is still brought forward.
    r.steps.clear();
    nav.openMethodology(MethodologyTopic::watts);
    // The tab and topic are unchanged, so neither notifies, yet the three window steps still run.
    EXPECT_EQ(r.steps, (std::vector<std::string>{"prepare", "open settings", "activate"}));

    r.steps.clear();
    // Both values change from the methodology state (the tab back to general, the topic to none),
    // so both notify again.
    nav.openSettings();
    EXPECT_EQ(r.steps, (std::vector<std::string>{"tab", "topic", "prepare", "open settings", "activate"}));
    EXPECT_EQ(f.model->settingsTab().get(), SettingsTab::general);
    EXPECT_EQ(f.model->methodologyTopic().get(), std::nullopt);
    // No settings route writes a stats request.
    EXPECT_TRUE(r.requests.empty());
}
