/*
 * Tests AppSettings over Preferences. Each StoredFlag reads its key and falls back to its default
 * when the key is missing or holds a non-Boolean; set writes a Boolean. A flag's subscribers are
 * called only when its value changes. analyticsClientID keeps a stored value that parses as a
 * UUID, and otherwise makes and stores a new version-4 one, so it survives a restart. kFlags pairs
 * each key with its member pointer and default, so every test covers all the flags.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "core/settings/AppSettings.h"
#include "core/support/Uuid.h"

using namespace vantorel;
namespace fs = std::filesystem;

namespace {

constexpr const char* kClientIDKey = "vantorel.analyticsClientID";

struct FlagCase {
    const char* key;
    // A pointer to member, applied as settings.*member, so one loop can reach each flag.
    StoredFlag AppSettings::*member;
    bool fallback;
};

const std::vector<FlagCase> kFlags = {
    {"vantorel.notificationsEnabled", &AppSettings::notificationsEnabled, true},
    {"vantorel.notifyAdapterShort", &AppSettings::notifyAdapterShort, true},
    {"vantorel.analyticsEnabled", &AppSettings::analyticsEnabled, true},
    {"vantorel.appsExpanded", &AppSettings::appsExpanded, true},
    {"vantorel.systemExpanded", &AppSettings::systemExpanded, false},
    {"vantorel.showsRememberedDevices", &AppSettings::showsRememberedDevices, true},
    {"vantorel.headphonesOptedIn", &AppSettings::headphonesOptedIn, false},
};

// Records how many times a flag notified and the last value it sent. The callback captures this,
// so a Counter must stay where it was built while sub holds the subscription.
struct Counter {
    int calls = 0;
    bool last = false;
    Subscription sub;
    explicit Counter(const StoredFlag& flag) {
        sub = flag.subscribe([this](const bool& v) {
            ++calls;
            last = v;
        });
    }
};

} // namespace

TEST(AppSettings, FirstLaunchGivesEveryDefaultAndOneIdentifierThatSurvivesARestart) {
    char tmpl[] = "/tmp/vantorel-settings-XXXXXX";
    const fs::path dir = mkdtemp(tmpl);
    const auto file = dir / "preferences.json";
    std::string id;
    {
        FilePreferences prefs(file);
        AppSettings settings(prefs);
        for (const auto& c : kFlags) {
            SCOPED_TRACE(c.key);
            EXPECT_EQ((settings.*c.member).get(), c.fallback);
            // Reading a default does not store it.
            EXPECT_FALSE(prefs.contains(c.key)) << "defaults are not written until assigned";
        }
        id = settings.analyticsClientID();
        // The generated identifier is written straight away.
        EXPECT_EQ(prefs.getString(kClientIDKey), id);
    }
    // 36 characters is the hyphenated UUID form, and character 14 is its version digit.
    ASSERT_EQ(id.size(), 36u);
    const auto parsed = Uuid::parse(id);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->text(), id) << "canonical upper-case text";
    EXPECT_EQ(id[14], '4') << "version 4";

    FilePreferences reopened(file);
    EXPECT_EQ(AppSettings(reopened).analyticsClientID(), id);
    fs::remove_all(dir);
}

TEST(AppSettings, StoredValuesAreReadAndWrongTypesGiveTheDefaultUntilAssigned) {
    MemoryPreferences prefs;
    for (const auto& c : kFlags) prefs.setBool(c.key, !c.fallback);
    {
        AppSettings settings(prefs);
        for (const auto& c : kFlags) EXPECT_EQ((settings.*c.member).get(), !c.fallback) << c.key;
    }

    // Overwriting each key with a string gives it the wrong type.
    for (const auto& c : kFlags) prefs.setString(c.key, "yes");
    AppSettings settings(prefs);
    for (const auto& c : kFlags) {
        SCOPED_TRACE(c.key);
        auto& flag = settings.*c.member;
        EXPECT_EQ(flag.get(), c.fallback);
        flag.set(c.fallback);
        EXPECT_EQ(prefs.getBool(c.key), c.fallback) << "the string is replaced by a Boolean";
    }
}

TEST(AppSettings, AnEqualAssignmentNotifiesNobodyButWritesTheKey) {
    MemoryPreferences prefs;
    AppSettings settings(prefs);
    for (const auto& c : kFlags) {
        SCOPED_TRACE(c.key);
        auto& flag = settings.*c.member;
        Counter counter(flag);
        // Setting the value a flag already has still writes the key but notifies nobody.
        flag.set(c.fallback);
        EXPECT_EQ(counter.calls, 0);
        EXPECT_EQ(prefs.getBool(c.key), c.fallback);

        // toggle flips the value and notifies once with the new one.
        flag.toggle();
        EXPECT_EQ(counter.calls, 1);
        EXPECT_EQ(counter.last, !c.fallback);
        EXPECT_EQ(prefs.getBool(c.key), !c.fallback);
    }
}

TEST(AppSettings, AClientIdentifierThatIsNoneIsMadeAgain) {
    struct Case {
        const char* name;
        std::function<void(Preferences&)> store;
        bool kept;
    };
    // Empty, unparsable and non-string values are replaced. A valid lower-case UUID is kept
    // exactly as stored.
    const std::vector<Case> cases = {
        {"empty", [](Preferences& p) { p.setString(kClientIDKey, ""); }, false},
        {"damaged", [](Preferences& p) { p.setString(kClientIDKey, "0B5E-not-an-id"); }, false},
        {"wrong type", [](Preferences& p) { p.setInt(kClientIDKey, 7); }, false},
        {"lower case", [](Preferences& p) {
             p.setString(kClientIDKey, "0b5e2c1a-7d4f-4a8e-9c3b-1f2e3d4c5b6a");
         }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryPreferences prefs;
        c.store(prefs);
        const auto before = prefs.getString(kClientIDKey);
        AppSettings settings(prefs);
        const auto& id = settings.analyticsClientID();
        if (c.kept) {
            EXPECT_EQ(id, before);
        } else {
            EXPECT_TRUE(Uuid::parse(id));
            // value_or("") covers the wrong-type case, where getString returns no string.
            EXPECT_NE(id, before.value_or(""));
        }
        // In every case the key ends up holding the identifier that was returned.
        EXPECT_EQ(prefs.getString(kClientIDKey), id);
    }
}
