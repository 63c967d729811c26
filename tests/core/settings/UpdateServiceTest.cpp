/*
 * Checks the update configuration and the service that wraps an updater. isConfigured must accept
 * only an https feed URL that has a host, together with a non-empty key. UpdateService::make calls
 * its factory only for such a configuration, and it gives null when the factory is missing or
 * returns null. FakeUpdater counts checks and stores the automatic flag, so the tests can see what
 * the service forwards. Recorder turns the three window callbacks into a list of event names,
 * which the UpdateWindowPresence test compares.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings/UpdateService.h"

namespace vantorel {
namespace {

TEST(UpdateConfigurationTest, OnlyAnHttpsFeedWithAKeyConfiguresUpdates) {
    struct Case {
        std::optional<std::string> feed;
        std::optional<std::string> key;
        bool configured;
    };
    // The cases cover valid https forms, including user info, a port and a query. They also cover
    // wrong or upper-case schemes, a missing scheme or host, a space in the host, and an empty or
    // absent feed or key.
    const Case cases[] = {
        {"https://updates.example.org/feed.xml", "key", true},
        {"https://updates.example.org", "key", true},
        {"https://user@updates.example.org:8443/f?x=1", "key", true},
        {"http://updates.example.org/feed.xml", "key", false},
        {"ftp://updates.example.org/feed.xml", "key", false},
        {"HTTPS://updates.example.org/feed.xml", "key", false}, // the scheme exactly as given
        {"updates.example.org/feed.xml", "key", false},         // no scheme
        {"https:updates.example.org", "key", false},
        {"https://", "key", false},
        {"https:///feed.xml", "key", false},
        {"https://updates example.org/", "key", false},
        {"", "key", false},
        {"https://updates.example.org/feed.xml", "", false},
        {"https://updates.example.org/feed.xml", std::nullopt, false},
        {std::nullopt, "key", false},
        {std::nullopt, std::nullopt, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ((UpdateConfiguration{c.feed, c.key}.isConfigured()), c.configured)
            << c.feed.value_or("<none>") << " / " << c.key.value_or("<none>");
}

TEST(UpdateConfigurationTest, AnUnconfiguredBuildHasNoFeed) {
    // The default build supplies neither value.
    EXPECT_FALSE(UpdateConfiguration::fromBuild().isConfigured());
}

// Stands in for a real updater: checks counts checkForUpdates calls, and automatic holds the last
// value set, starting at true.
struct FakeUpdater final : Updater {
    int checks = 0;
    bool automatic = true;
    void checkForUpdates() override { ++checks; }
    bool automaticallyChecksForUpdates() const override { return automatic; }
    void setAutomaticallyChecksForUpdates(bool on) override { automatic = on; }
};

struct Recorder {
    std::vector<std::string> events;
    // Each callback appends a fixed name, in the order opened, closed, activate, so a test can
    // compare the whole sequence of calls.
    UpdateService::Windows windows() {
        return {[this] { events.push_back("opened"); }, [this] { events.push_back("closed"); },
                [this] { events.push_back("activate"); }};
    }
};

const UpdateConfiguration configured{"https://updates.example.org/feed.xml", "key"};

TEST(UpdateServiceTest, WithoutConfigurationNothingOfTheUpdaterIsMade) {
    Recorder r;
    int made = 0;
    auto factory = [&](const UpdateConfiguration&, UpdateWindowPresence&) {
        ++made;
        return std::make_unique<FakeUpdater>();
    };
    EXPECT_EQ(UpdateService::make({"http://updates.example.org/feed.xml", "key"}, r.windows(), factory), nullptr);
    EXPECT_EQ(UpdateService::make({"https://updates.example.org/feed.xml", ""}, r.windows(), factory), nullptr);
    // Both rejected configurations return before the factory runs, so made stays zero.
    EXPECT_EQ(made, 0);
    // Configured, but no updater to run it: still no service.
    EXPECT_EQ(UpdateService::make(configured, r.windows(), nullptr), nullptr);
    EXPECT_EQ(UpdateService::make(configured, r.windows(),
                                  [](const UpdateConfiguration&, UpdateWindowPresence&) { return nullptr; }),
              nullptr);
}

TEST(UpdateServiceTest, ChecksAndTheAutomaticFlagGoToTheUpdater) {
    Recorder r;
    FakeUpdater* updater = nullptr;
    UpdateWindowPresence* delegate = nullptr;
    // The factory keeps the presence it is handed and a raw pointer to the updater for inspection;
    // the unique_ptr itself is returned to make.
    auto service = UpdateService::make(configured, r.windows(), [&](const UpdateConfiguration& feed, UpdateWindowPresence& p) {
        EXPECT_EQ(feed, configured);
        delegate = &p;
        auto u = std::make_unique<FakeUpdater>();
        updater = u.get();
        return u;
    });
    ASSERT_NE(service, nullptr);
    // The presence given to the factory must be the one the service exposes, so the updater and
    // callers see the same window state.
    EXPECT_EQ(delegate, &service->presence());
    EXPECT_EQ(updater->checks, 0); // nothing is asked of the updater at start-up
    service->check();
    EXPECT_EQ(updater->checks, 1);
    EXPECT_TRUE(service->checksAutomatically());
    service->setChecksAutomatically(false);
    EXPECT_FALSE(updater->automatic);
    EXPECT_FALSE(service->checksAutomatically());
    // Checking and toggling the flag never reach the window callbacks.
    EXPECT_TRUE(r.events.empty());
}

TEST(UpdateWindowPresenceTest, CountsTheUpdateWindowOnceAndAlertsWhileItIsUp) {
    Recorder r;
    auto w = r.windows();
    // The constructor takes the three callbacks in opened, closed, activate order.
    UpdateWindowPresence p(w.opened, w.closed, w.activate);

    // A session that ends without showing the window lowers nothing.
    p.willFinishUpdateSession();
    // A window the updater does not show itself is not counted.
    p.willHandleShowingUpdate(false);
    EXPECT_TRUE(r.events.empty());

    p.willHandleShowingUpdate(true);
    p.willHandleShowingUpdate(true); // announced twice: counted once
    EXPECT_TRUE(p.isShowingUpdate());
    p.willShowModalAlert();
    p.didShowModalAlert();
    p.willFinishUpdateSession();
    p.willFinishUpdateSession();
    // Two finishes after two announcements leave nothing showing.
    EXPECT_FALSE(p.isShowingUpdate());
    // The whole sequence is compared, so an extra or missing callback, or a change in order, fails
    // the test.
    EXPECT_EQ(r.events, (std::vector<std::string>{"opened", "opened", "activate", "closed", "closed"}));
}

} // namespace
} // namespace vantorel
