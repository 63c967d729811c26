/*
 * Tests CoalitionLedger, which reads per-group usage records from a CoalitionSource. It finds by
 * calibration which word of a record holds the group's energy counter, turns counters into
 * per-window deltas, and picks a leading pid per group. Calibration compares each single-member
 * group's record with its member's own counter, and word 23 acts as a marker for both the
 * fall-back and reads. The ledger sees changes made to its source after construction.
 * LinuxCgroupCoalitions is then checked on a recorded cgroup hierarchy, including its bounded
 * registry of groups.
 */
#include <gtest/gtest.h>

#include <map>

#include "core/platform/fixture/FixtureCoalitionSource.h"
#include "core/platform/linux/LinuxCgroupCoalitions.h"
#include "core/sensors/CoalitionLedger.h"

using namespace vantorel;

namespace {
const std::string coalitionFixtures = VANTOREL_FIXTURES;

// `singles` single-member groups whose word `word` equals the member's
// counter; word 23 is `marker` in every record except `oddMarkers` of them.
FixtureCoalitionSource singles(int count, std::size_t word, std::uint64_t marker = 7, int oddMarkers = 0) {
    // Group i has pid 100+i, coalition ID 1000+i and own counter 5,000,000 + 17*i, so no two
    // groups share a counter.
    FixtureCoalitionSource s;
    for (int i = 0; i < count; ++i) {
        const auto pid = 100 + i;
        const std::uint64_t cid = 1000 + i;
        const std::uint64_t own = 5'000'000 + 17 * i;
        s.membership[pid] = cid;
        s.counters[pid] = own;
        CoalitionSource::UsageWords w{};
        // Filler words are no larger than the record size, far below 5,000,000, so only the chosen
        // word matches the member's counter and votes.
        for (std::size_t k = 0; k < w.size(); ++k) w[k] = 1 + k;  // never equal to `own`
        w[word] = own;
        // Word 2 is read back as the group's non-empty time, 3 s in ns.
        w[2] = 3'000'000'000;
        w[23] = i < oddMarkers ? 5 : marker;
        // When the voted word is 23 itself, the counter overrides the marker.
        if (word == 23) w[23] = own;
        s.usage[cid] = w;
        // The listing reports one task per group, matching the single member.
        s.listing.push_back({cid, 1});
    }
    return s;
}
} // namespace

TEST(CoalitionLedger, Calibration) {
    struct Case {
        const char* name;
        int groups;
        std::size_t word;
        std::uint64_t marker;
        int oddMarkers;
        std::optional<std::size_t> expected;
    };
    // Per these cases, 20 matching single-member groups settle the word by vote and 19 do not.
    // Below that, the result is word 11 only when every record carries 7 in word 23, and nothing
    // otherwise.
    const Case cases[] = {
        {"20 votes for word 11", 20, 11, 7, 0, 11},
        {"19 votes, every record marked: fall-back", 19, 11, 7, 0, 11},
        {"19 votes, one record marked 5: nothing", 19, 11, 7, 1, std::nullopt},
        {"19 votes for word 14, all marked: fall-back to 11", 19, 14, 7, 0, 11},
        {"25 votes for word 14 without marker", 25, 14, 5, 0, 14},
        {"no group at all", 0, 11, 7, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        auto source = singles(c.groups, c.word, c.marker, c.oddMarkers);
        CoalitionLedger ledger(source);
        EXPECT_EQ(ledger.calibrate(), c.expected) << c.name;
    }
}

TEST(CoalitionLedger, ReadRejectsUnmarkedRecordsEvenAfterAVotedWinner) {
    auto source = singles(25, 14, 5);
    CoalitionLedger ledger(source);
    // The first query calibrates: 25 votes pick word 14, although the records carry marker 5.
    ASSERT_EQ(ledger.energyWordIndex(), 14u);
    // Marker 5 makes the record unreadable despite the voted word.
    EXPECT_FALSE(ledger.read(1000));
    source.usage[1000][23] = 7;
    // With the marker set, group 1000 (i = 0) reads its counter 5,000,000 from word 14 and its
    // non-empty time from word 2.
    const auto r = ledger.read(1000);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->counter, 5'000'000u);
    EXPECT_EQ(r->nonEmptyNS, 3'000'000'000u);
}

TEST(CoalitionLedger, GroupsOfSeveralMembersAndUnreadableGroupsGiveNoVotes) {
    auto source = singles(30, 11, 7);
    // Pair the first twenty up: ten groups of two, ten single groups left.
    for (int i = 0; i < 20; i += 2) source.membership[100 + i + 1] = 1000 + i;
    CoalitionLedger ledger(source);
    EXPECT_EQ(ledger.calibrate(), 11u);  // by the fall-back: 10 votes only
    auto unreadable = singles(5, 11);
    // Without usage records, no group can be read and none votes.
    unreadable.usage.clear();
    CoalitionLedger none(unreadable);
    EXPECT_FALSE(none.calibrate());  // probed 0
    // Changing present after construction still reaches the ledger's list.
    unreadable.present = false;
    EXPECT_TRUE(none.list().empty());
}

TEST(CoalitionLedger, CalibrationRunsOnce) {
    FixtureCoalitionSource empty;
    CoalitionLedger ledger(empty);
    // The empty source fails calibration and the answer is kept: filling the same source later
    // changes nothing.
    EXPECT_FALSE(ledger.isAvailable());
    auto later = singles(20, 11);
    empty.membership = later.membership;
    empty.usage = later.usage;
    empty.counters = later.counters;
    EXPECT_FALSE(ledger.isAvailable());  // decided for the run
}

TEST(CoalitionLedger, WindowDelta) {
    struct Case {
        std::optional<std::uint64_t> previous;
        std::uint64_t current;
        std::uint64_t nonEmptyNS;
        double interval;
        std::uint64_t expected;
    };
    // With a previous reading, the delta is current minus previous, or 0 when the counter fell
    // (1000 to 900). Without one, the whole counter counts only when the non-empty time fits the
    // window. In a 9 s window, 5 s or 9 s give 4000 and 12 s gives 0; a zero window also gives 0.
    const Case cases[] = {
        {1000, 900, 0, 9, 0},
        {1000, 1500, 0, 9, 500},
        {std::nullopt, 4000, 5'000'000'000, 9, 4000},
        {std::nullopt, 4000, 9'000'000'000, 9, 4000},
        {std::nullopt, 4000, 12'000'000'000, 9, 0},
        {std::nullopt, 4000, 0, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CoalitionLedger::windowDelta(c.previous, c.current, c.nonEmptyNS, c.interval), c.expected);
}

TEST(CoalitionLedger, Leader) {
    // Lookup from pid to responsible pid, 0 for any pid not in the map.
    const auto responsible = [](std::map<std::int32_t, std::int32_t> m) {
        return [m](std::int32_t pid) { return m.contains(pid) ? m.at(pid) : 0; };
    };
    // Lookup from pid to executable path, empty for pids not in the map.
    const auto paths = [](std::map<std::int32_t, std::string> m) {
        return [m](std::int32_t pid) -> std::optional<std::string> {
            if (!m.contains(pid)) return std::nullopt;
            return m.at(pid);
        };
    };
    // A lone member leads its group with nothing known about it.
    EXPECT_EQ(CoalitionLedger::leader({77}, responsible({}), paths({})), 77);
    // Both members name 40 as responsible, and 40 is in the group.
    EXPECT_EQ(CoalitionLedger::leader({41, 40}, responsible({{40, 40}, {41, 40}}), paths({})), 40);
    // 51 is responsible for itself and runs from inside an .app bundle; 50 is a plain helper.
    EXPECT_EQ(CoalitionLedger::leader({50, 51}, responsible({{51, 51}}),
                                      paths({{50, "/usr/bin/helper"}, {51, "/Applications/Example.app/Contents/MacOS/Example"}})),
              51);
    // Each member names a pid outside the group, and neither path is in a bundle, so no leader is
    // found.
    EXPECT_FALSE(CoalitionLedger::leader({60, 61}, responsible({{60, 99}, {61, 98}}),
                                         paths({{60, "/usr/bin/a"}, {61, "/usr/bin/b"}})));
    // Responsible process 1 (init) is no leader.
    EXPECT_FALSE(CoalitionLedger::leader({1, 70}, responsible({{70, 1}}), paths({})));
}

TEST(LinuxCgroupCoalitions, RecordedHierarchy) {
    LinuxCgroupCoalitions cg(coalitionFixtures + "/proc/desktop", coalitionFixtures + "/cgroup/desktop");
    ASSERT_TRUE(cg.hasCoalitions());
    // 400 and 401 share firefox's group, 501 is in another, and 300 has no process.
    const auto firefox = cg.coalitionID(400);
    ASSERT_TRUE(firefox);
    EXPECT_EQ(cg.coalitionID(401), firefox);
    EXPECT_NE(cg.coalitionID(501), firefox);
    EXPECT_FALSE(cg.coalitionID(300));
    EXPECT_EQ(cg.processCounter(400), 10'000'000'000u);  // 1000 ticks at USER_HZ 100

    const auto list = cg.list();
    EXPECT_EQ(list.size(), 12u);  // every directory, the root included
    std::map<std::uint64_t, std::uint32_t> tasks;
    for (const auto& e : list) tasks[e.cid] = e.tasks;
    EXPECT_EQ(tasks.at(*firefox), 2u);

    // Pins the time usageWords works with, so the record does not depend on the clock of the test
    // machine.
    cg.setNowForTesting(std::numeric_limits<std::int64_t>::max() / 2);
    const auto words = cg.usageWords(*firefox);
    ASSERT_TRUE(words);
    EXPECT_EQ((*words)[LinuxCgroupCoalitions::counterWord], 16'000'000'000u);  // usage_usec in ns
    // Word 23 carries the marker 7 that CoalitionLedger checks.
    EXPECT_EQ((*words)[23], 7u);
    EXPECT_GT((*words)[2], 0u);
    // An ID that no pid has yielded reads nothing.
    EXPECT_FALSE(cg.usageWords(12345));

    CoalitionLedger ledger(cg);
    // Whole CPU ticks never equal a group's microseconds: the marker decides.
    EXPECT_EQ(ledger.calibrate(), 11u);

    // A root holding no cgroup hierarchy gives no coalitions.
    EXPECT_FALSE(LinuxCgroupCoalitions(coalitionFixtures + "/proc/desktop", coalitionFixtures + "/sys/rapl").hasCoalitions());
}

// Past its bound the source forgets the group registered longest ago, not
// every group at once; a forgotten group's member registers it again.
TEST(LinuxCgroupCoalitions, TheOldestGroupIsForgottenFirstAndRegistersAgain) {
    // The last argument bounds the registry to two groups.
    LinuxCgroupCoalitions cg(coalitionFixtures + "/proc/desktop", coalitionFixtures + "/cgroup/desktop", 2);
    const auto firefox = cg.coalitionID(400);
    const auto editor = cg.coalitionID(501);
    ASSERT_TRUE(firefox && editor);
    // Reading a group's words does not renew it: firefox is still the first to go when a third
    // group registers.
    EXPECT_TRUE(cg.usageWords(*firefox));
    const auto daemon = cg.coalitionID(200);
    ASSERT_TRUE(daemon);
    EXPECT_FALSE(cg.usageWords(*firefox));
    EXPECT_TRUE(cg.usageWords(*editor));
    EXPECT_TRUE(cg.usageWords(*daemon));

    // Looking up a member registers its group again under the same ID, and that pushes out editor.
    EXPECT_EQ(cg.coalitionID(401), firefox);
    EXPECT_TRUE(cg.usageWords(*firefox));
    EXPECT_FALSE(cg.usageWords(*editor)); // now the oldest
}
