/*
 * Tests how AppPageFeed matches late and out-of-order answers to the page that is open. Each open
 * or reload sends one history request and one receipt request. Pending keeps their completions so
 * each test calls them in the order it chooses. Only the newest request for the open group updates
 * the page and calls the change callback. Closing, reopening, null sources and a destroyed feed
 * must leave the page empty or untouched.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/viewmodel/AppPageFeed.h"

namespace vantorel {
namespace {

// Holds every request's completion so the test decides when, and in which
// order, the answers come back.
struct Pending {
    // Key and completion of each history request, in the order the feed sent them; receipts keeps
    // the same order, so the same index refers to the same request.
    std::vector<std::pair<std::string, std::function<void(AppHistory)>>> histories;
    std::vector<std::pair<std::string, std::function<void(std::optional<QuitReceipt>)>>> receipts;

    // The closure captures this, so Pending must outlive every request the feed sends.
    AppPageFeed::BuildHistory history() {
        return [this](const std::string& key, std::function<void(AppHistory)> done) {
            histories.emplace_back(key, std::move(done));
        };
    }
    AppPageFeed::FindReceipt receipt() {
        return [this](const std::string& name, std::function<void(std::optional<QuitReceipt>)> done) {
            receipts.emplace_back(name, std::move(done));
        };
    }
};

// Only the average is set, so each answer can be told apart by its watts.
AppHistory withAverage(double watts) {
    AppHistory h;
    h.avgWatts = watts;
    return h;
}

TEST(AppPageFeed, OnlyTheOpenGroupsNewestAnswerIsShown) {
    Pending pending;
    int changes = 0;
    AppPageFeed feed(pending.history(), pending.receipt(), [&] { ++changes; });
    feed.open("editor", "Editor");
    feed.reload();
    feed.open("browser", "Browser");
    // Open, reload and open make three requests; indexes 0 and 1 belong to the editor and index 2
    // to the browser.
    ASSERT_EQ(pending.histories.size(), 3u);
    EXPECT_EQ(pending.histories[2].first, "browser");
    EXPECT_EQ(pending.receipts[2].first, "Browser") << "receipts are looked up by name";

    // Both editor answers arrive after the browser was opened, so they are dropped and the
    // callback does not fire.
    pending.histories[0].second(withAverage(1)); // the editor, after the user moved on
    pending.histories[1].second(withAverage(2));
    EXPECT_EQ(feed.history(), AppHistory::empty());
    EXPECT_EQ(changes, 0);
    pending.histories[2].second(withAverage(3));
    EXPECT_EQ(feed.history().avgWatts, 3);
    EXPECT_EQ(changes, 1);

    // A reload that answers before an earlier one: the earlier is stale.
    feed.reload();
    feed.reload();
    pending.histories[4].second(withAverage(5));
    pending.histories[3].second(withAverage(4));
    EXPECT_EQ(feed.history().avgWatts, 5);
    EXPECT_EQ(changes, 2);
}

TEST(AppPageFeed, ReopeningStartsEmptyAndReloadKeepsWhatIsShown) {
    Pending pending;
    // A null change callback is accepted; answers still update the page.
    AppPageFeed feed(pending.history(), pending.receipt(), nullptr);
    feed.open("editor", "Editor");
    pending.histories[0].second(withAverage(2));
    pending.receipts[0].second(QuitReceipt{.appName = "Editor", .deltaWatts = 1.5});
    ASSERT_TRUE(feed.receipt());
    feed.reload();
    // A reload keeps the shown history and receipt until a newer answer replaces them; opening
    // another group clears both.
    EXPECT_EQ(feed.history().avgWatts, 2) << "kept until the new answer";
    EXPECT_TRUE(feed.receipt());
    feed.open("browser", "Browser");
    EXPECT_EQ(feed.history(), AppHistory::empty());
    EXPECT_FALSE(feed.receipt());
}

TEST(AppPageFeed, NothingReachesAClosedPageOrAFeedThatIsGone) {
    Pending pending;
    int changes = 0;
    {
        AppPageFeed feed(pending.history(), pending.receipt(), [&] { ++changes; });
        feed.open("editor", "Editor");
        // Closing clears the group, so the answers to the earlier request are ignored.
        feed.close();
        EXPECT_FALSE(feed.groupID());
        pending.histories[0].second(withAverage(2));
        pending.receipts[0].second(QuitReceipt{});
        EXPECT_EQ(feed.history(), AppHistory::empty());
        EXPECT_FALSE(feed.receipt());
        // After close a reload sends no request; only the open that follows does.
        feed.reload();
        EXPECT_EQ(pending.histories.size(), 1u) << "a closed page asks for nothing";
        feed.open("editor", "Editor");
    }
    // The feed is gone; its last request still answers.
    ASSERT_EQ(pending.histories.size(), 2u);
    // The completions outlive the feed and can still be called safely; they neither touch it nor
    // fire the callback.
    pending.histories[1].second(withAverage(2));
    pending.receipts[1].second(QuitReceipt{});
    EXPECT_EQ(changes, 0);
}

TEST(AppPageFeed, WithoutSourcesThePageKeepsTheEmptyHistory) {
    // With no sources, open and reload send nothing, and the page keeps the empty history and no
    // receipt.
    AppPageFeed feed(nullptr, nullptr, nullptr);
    feed.open("editor", "Editor");
    feed.reload();
    EXPECT_EQ(feed.history(), AppHistory::empty());
    EXPECT_FALSE(feed.receipt());
}

} // namespace
} // namespace vantorel
