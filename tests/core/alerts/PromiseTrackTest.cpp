/*
 * Tests the promise-track helpers of the passive receipt service. belongsToQuitting and promise
 * match identifiers ignoring case, while names must match exactly. Promises for one app fold into
 * a single track with ranges, a count and the first and last promise. takePromiseTrack removes and
 * returns the matching track while it is no older than 3600 s. recentExits is pruned by the same
 * hour and answers inclusive window queries.
 */
#include <gtest/gtest.h>

#include "core/alerts/ReceiptFixture.h"

namespace vantorel {
namespace {

using test::ReceiptFixture;
using Promise = PassiveReceiptService::ShownPromise;

// A key belongs if it equals the quitting identifier or continues it after a dot with more text,
// ignoring case. So "com.foo.bar." and "com.foo.barx" do not belong.
TEST(PromiseTracks, BelongsToQuitting) {
    const struct {
        const char* key;
        const char* quitting;
        bool expected;
    } cases[] = {
        {"com.foo.bar.helper", "com.foo.bar", true},
        {"com.foo.barx", "com.foo.bar", false},
        {"COM.Foo.Bar", "com.foo.bar", true},
        {"com.foo.bar.", "com.foo.bar", false},
        {"com.foo", "com.foo.bar", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PassiveReceiptService::belongsToQuitting(c.key, c.quitting), c.expected) << c.key;
}

TEST(PromiseTracks, MatchesByIdentifierIgnoringCaseThenByExactName) {
    const Instant t;
    const std::vector<Promise> list = {{"Editor", {"org.example.Editor"}, 10, 2, t}, {"Tool", {}, 5, 1, t}};
    // The identifier matches despite a different case, and the name "x" plays no part.
    EXPECT_EQ(PassiveReceiptService::promise("ORG.EXAMPLE.editor", "x", list)->name, "Editor");
    EXPECT_EQ(PassiveReceiptService::promise("org.other", "Tool", list)->name, "Tool");
    EXPECT_FALSE(PassiveReceiptService::promise(std::nullopt, "tool", list)) << "names keep their case";
}

TEST(PromiseTracks, FoldsARunAndTakesItByNameOrIdentifier) {
    ReceiptFixture f;
    const Instant t0 = f.now();
    // Two promises for one application in one call: the second folds into the first's track.
    f.service.notePromises({{"Editor", {"org.example.Editor"}, 30, 4, t0}, {"Editor", {"ORG.example.editor"}, 20, 6, t0}},
                           t0);
    f.service.notePromises({{"Tool", {}, 5, 1, t0}}, t0);
    ASSERT_EQ(f.service.tracks().size(), 2u);
    const auto& editor = f.service.tracks()[0];
    EXPECT_EQ(editor.count, 2);
    EXPECT_EQ(editor.minutesLow, 20);
    EXPECT_EQ(editor.minutesHigh, 30);
    EXPECT_EQ(editor.wattsLow, 4);
    EXPECT_EQ(editor.wattsHigh, 6);
    EXPECT_EQ(editor.first.minutes, 30);
    EXPECT_EQ(editor.last.minutes, 20);

    // Both tracks were stored, so the miss on "tool" comes from name case alone.
    EXPECT_FALSE(f.service.takePromiseTrack({}, "tool", t0)) << "names differing in case do not match";
    const auto tool = f.service.takePromiseTrack({}, "Tool", t0);
    ASSERT_TRUE(tool);
    EXPECT_EQ(tool->last.name, "Tool");
    // Taking by identifier ignores the name, and the two takes empty the list.
    EXPECT_TRUE(f.service.takePromiseTrack({"org.example.EDITOR"}, "Whatever", t0));
    EXPECT_TRUE(f.service.tracks().empty());
}

TEST(PromiseTracks, TrackLivesExactly3600SecondsSinceItsLastPromise) {
    ReceiptFixture f;
    const Instant t0 = f.now();
    f.service.notePromises({{"Editor", {"org.example.Editor"}, 30, 4, t0}}, t0);
    // Taking exactly 3600 s after the last promise still succeeds; one millisecond later it fails.
    // The track is noted again in between because the first take removed it.
    EXPECT_TRUE(f.service.takePromiseTrack({"org.example.Editor"}, "Editor", t0.addingSeconds(3600)));
    f.service.notePromises({{"Editor", {"org.example.Editor"}, 30, 4, t0}}, t0);
    EXPECT_FALSE(f.service.takePromiseTrack({"org.example.Editor"}, "Editor", t0.addingMillis(3'600'001)));
}

TEST(PromiseTracks, OtherExitsCountInclusiveRangeAndSkipTheQuittingApplication) {
    ReceiptFixture f;
    f.battery(true, 1); // too little to watch: exits are only recorded
    const Instant t0 = f.now();
    f.service.handleExit("com.foo.bar", "Bar", t0);
    f.service.handleExit("com.foo.bar.helper", "Helper", t0.addingSeconds(5));
    // Both exits belong to com.foo.bar, so excluding it leaves nothing in the window.
    EXPECT_FALSE(f.service.otherExitsHappened(t0, t0.addingSeconds(10), {"com.foo.bar"}));
    EXPECT_TRUE(f.service.otherExitsHappened(t0, t0.addingSeconds(10), {})) << "no exclusion: every exit counts";

    f.service.handleExit("org.other", "Other", t0.addingSeconds(10));
    EXPECT_TRUE(f.service.otherExitsHappened(t0, t0.addingSeconds(10), {"com.foo.bar"})) << "end included";
    EXPECT_TRUE(f.service.otherExitsHappened(t0.addingSeconds(10), t0.addingSeconds(20), {"com.foo.bar"}))
        << "start included";
    // The window starts 1 ms after the exit at +10 s, so it finds nothing.
    EXPECT_FALSE(f.service.otherExitsHappened(t0.addingMillis(10'001), t0.addingSeconds(20), {"com.foo.bar"}));

    // Recording at +3605 s drops the exit at t0, while the helper at +5 s is exactly 3600 s old
    // and stays.
    f.service.handleExit("late", "Late", t0.addingSeconds(3605));
    ASSERT_EQ(f.service.recentExits().size(), 3u) << "the first exit is more than an hour old";
    EXPECT_EQ(f.service.recentExits().front().key, "com.foo.bar.helper");
}

} // namespace
} // namespace vantorel
