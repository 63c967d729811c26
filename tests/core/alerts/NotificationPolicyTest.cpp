/*
 * Covers the spacing rules of the notification policy and the hidden-apps store. The policy keeps
 * one last-notification instant for every kind and one per group key. A group waits 3600 s after
 * its own last notice and 1200 s after any notice. The adapter-short flag is separate state that
 * never touches that spacing. HiddenAppsStore keeps no copy: each call reads the list under
 * HiddenAppsStore::key again from the preferences.
 */
#include <gtest/gtest.h>

#include "core/alerts/HiddenAppsStore.h"
#include "core/alerts/SharedNotificationPolicy.h"
#include "core/support/Json.h"

using namespace vantorel;

namespace {

const Instant policyStart = Instant::fromMillis(1'740'787'200'000);
using Kind = NotificationPolicy::Kind;

} // namespace

// After group "A" notifies at policyStart, any notice waits 1200 s, "A" itself waits 3600 s, and
// "B" is held only by the shared 1200 s spacing.
TEST(NotificationPolicy, SpacingTimelineAfterAGroupNotification) {
    SharedNotificationPolicy policy;
    EXPECT_TRUE(policy.canNotify(Kind::night, policyStart));
    EXPECT_TRUE(policy.canNotifyApp("A", policyStart));
    policy.recordNotification(std::string("A"), policyStart);

    struct Case {
        double after;
        bool any, appA, appB;
    };
    // A case with -60 s checks that an earlier clock gives no free pass: everything stays blocked
    // until now is 1200 s past the recorded instant.
    const Case cases[] = {
        {1199, false, false, false},
        {1200, true, false, true},
        {3599, true, false, true},
        {3600, true, true, true},
        {-60, false, false, false}, // clock set back: blocked until it passes policyStart by the spacing
    };
    for (const auto& c : cases) {
        const auto now = policyStart.addingSeconds(c.after);
        EXPECT_EQ(policy.canNotify(Kind::night, now), c.any) << c.after;
        EXPECT_EQ(policy.canNotifyApp("A", now), c.appA) << c.after;
        EXPECT_EQ(policy.canNotifyApp("B", now), c.appB) << c.after;
    }
}

// Recording night at policyStart and then at policyStart − 60 s leaves the later instant, and a
// kind record fills no group entry.
TEST(NotificationPolicy, KindRecordNeverMovesBackAndSpacesGroupsToo) {
    NotificationPolicy policy;
    policy.recordNotification(Kind::night, policyStart);
    policy.recordNotification(Kind::night, policyStart.addingSeconds(-60));
    EXPECT_EQ(policy.lastNotificationAt, policyStart);
    EXPECT_TRUE(policy.lastByApp.empty());
    EXPECT_FALSE(policy.canNotifyApp("A", policyStart.addingSeconds(1199))) << "a night report holds groups back too";
    EXPECT_TRUE(policy.canNotifyApp("A", policyStart.addingSeconds(1200)));

    // A group's entry is overwritten, also with an earlier instant.
    policy.recordNotification(std::string("A"), policyStart.addingSeconds(5000));
    // The per-group entry takes whatever instant it is given (5000 s, then 4000 s), while the
    // shared instant stays at the later 5000 s.
    policy.recordNotification(std::string("A"), policyStart.addingSeconds(4000));
    EXPECT_EQ(policy.lastByApp.at("A"), policyStart.addingSeconds(4000));
    EXPECT_EQ(policy.lastNotificationAt, policyStart.addingSeconds(5000));
}

// Only the first short call in a stretch of short calls answers true, and a non-short call ends
// the stretch. For example, false, true, true, false, true gives false, true, false, false, true.
TEST(NotificationPolicy, AdapterShortHasOneTurnPerStretch) {
    struct Case {
        std::vector<bool> calls;
        std::vector<bool> answers;
    };
    const Case cases[] = {
        {{true, true}, {true, false}},
        {{true, false, true}, {true, false, true}},
        {{false, true, true, false, true}, {false, true, false, false, true}},
    };
    for (const auto& c : cases) {
        SharedNotificationPolicy policy;
        std::vector<bool> got;
        for (bool isShort : c.calls) got.push_back(policy.shouldNotifyAdapterShort(isShort));
        EXPECT_EQ(got, c.answers);
        // The stretch flag leaves the spacing alone.
        EXPECT_EQ(policy.policy().lastNotificationAt, std::nullopt);
    }
}

// Two stores over one preferences object show that a write through one is seen by the other. A
// value of the wrong type, whether an int or a JSON object, reads as an empty set.
TEST(HiddenAppsStore, ReadsEveryTimeAndTreatsMistypedValuesAsEmpty) {
    MemoryPreferences prefs;
    HiddenAppsStore a(prefs), b(prefs);
    EXPECT_TRUE(a.keys().empty());

    // The stored list holds "x" twice but reads back as the set {x, y}.
    prefs.setStringList(HiddenAppsStore::key, {"x", "y", "x"});
    EXPECT_EQ(b.keys(), (std::set<std::string>{"x", "y"}));
    a.setHidden(false, "x");
    EXPECT_FALSE(b.contains("x")) << "no copy is kept in memory";
    EXPECT_TRUE(b.contains("y"));

    prefs.setInt(HiddenAppsStore::key, 3);
    EXPECT_TRUE(a.keys().empty());
    EXPECT_FALSE(a.contains("y"));
    prefs.setJson(HiddenAppsStore::key, Json{{"y", true}});
    EXPECT_TRUE(a.keys().empty());
}

// Un-hiding a key that is not in the set still writes the list. With nothing stored it writes an
// empty list, and with {"b", "a"} the set {a, b} comes back unchanged.
TEST(HiddenAppsStore, ShowingAnUnknownKeyWritesTheSetBack) {
    MemoryPreferences prefs;
    HiddenAppsStore store(prefs);
    store.setHidden(false, "nowhere");
    EXPECT_EQ(prefs.getStringList(HiddenAppsStore::key), std::vector<std::string>{});

    prefs.setStringList(HiddenAppsStore::key, {"b", "a"});
    store.setHidden(false, "nowhere");
    EXPECT_EQ(store.keys(), (std::set<std::string>{"a", "b"}));
}
