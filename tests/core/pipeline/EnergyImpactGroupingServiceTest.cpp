/*
 * Checks how EnergyImpactGroupingService folds per-process energy records into titled groups. It
 * covers the order in which a group key is chosen (simulator, system, application bundle or
 * desktop entry, bundle identifier, shared parent, name, pid), how members are summed and sorted,
 * and how group titles are read from bundle properties through a FixtureBundleInfoReader. The proc
 * helper builds every input record, and bundles() supplies the one bundle whose title the fixture
 * tests expect. The static helpers isSystemBucket and appBundlePath, appName's fallback chain,
 * renaming between calls and grouping from several threads at once are also checked.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "core/pipeline/EnergyImpactGroupingService.h"
#include "core/platform/fixture/FixtureBundleInfoReader.h"
#include "core/support/LocaleContext.h"
#include "core/text/Strings.h"

namespace vantorel {
namespace {

using Opt = std::optional<std::string>;

// Optional identifiers default to absent, the record is not a system process and it draws 1 unit
// of energy, so a test only spells out what its case is about.
ProcessEnergyImpact proc(std::string name, std::int32_t pid, std::int32_t ppid, std::string path, Opt bundleID = {},
                         Opt ownerPath = {}, Opt ownerBundleID = {}, bool isSystem = false, double energy = 1) {
    ProcessEnergyImpact p;
    // The id is built from name before name is moved from two lines below; reordering these lines
    // would leave the id with an empty name part.
    p.id = name + "#" + std::to_string(pid);
    // One fixed timestamp for every record, so groups differ only where a test sets its own.
    p.timestamp = Instant::fromMillis(1'000'000);
    p.name = std::move(name);
    p.pid = pid;
    p.ppid = ppid;
    p.path = std::move(path);
    p.bundleID = std::move(bundleID);
    p.ownerPath = std::move(ownerPath);
    p.ownerBundleID = std::move(ownerBundleID);
    p.isSystem = isSystem;
    p.energy = energy;
    return p;
}

// Returns a pointer into groups, or nullptr when no group has that id; the pointer is only valid
// until groups is reassigned or destroyed, so each result is used at once.
const GroupEnergyImpact* find(const std::vector<GroupEnergyImpact>& groups, const std::string& id) {
    const auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.id == id; });
    return it == groups.end() ? nullptr : &*it;
}

// Only the plain dictionary (the second) carries a CFBundleName and the localized one is empty, so
// any group keyed on this bundle is expected to be titled "Editor Pro", not "Editor".
std::shared_ptr<FixtureBundleInfoReader> bundles() {
    auto r = std::make_shared<FixtureBundleInfoReader>();
    r->bundles["/Applications/Editor.app"] = {{}, {{"CFBundleName", "Editor Pro"}}};
    return r;
}

// locale is declared before service, so the en_US locale is in place when the service is built and
// for the whole test; the system group's title in SimulatorAndSystemGroupsCollectAcrossPaths
// depends on it.
class Grouping : public ::testing::Test {
protected:
    ScopedLocale locale{{"en_US", "UTC"}};
    EnergyImpactGroupingService service{bundles()};
};

TEST_F(Grouping, EmptyInputGivesNoGroups) { EXPECT_TRUE(service.group({}).empty()); }

// One process alone: which group it lands in and how that group is titled.
TEST_F(Grouping, KeyOfOneProcess) {
    // id and title are the expected group key and display name; isSystem and appBundlePath are the
    // expected flags of the single group the process forms.
    struct Case {
        const char* what;
        ProcessEnergyImpact process;
        std::string id;
        std::string title;
        bool isSystem;
        Opt appBundlePath;
    };
    const std::string editorMain = "/Applications/Editor.app/Contents/MacOS/Editor";
    const std::string nestedAgent = "/Applications/Editor.app/Contents/Frameworks/Agent.app/Contents/MacOS/Agent";
    // The cases walk the rules from strongest to weakest. Keys read "simulator", "sys", "a:" plus
    // the application path, "b:" plus a bundle identifier, "p:" plus the parent pid, "n:" plus the
    // name and "pid:" plus the pid. A parent of 812 stands for any ordinary parent and gives
    // "p:812", a parent of 1 groups by name, and a parent of 0 with an empty name falls back to
    // the pid.
    const Case cases[] = {
        {"simulator owner beats the system flag",
         proc("launchd_sim", 40, 1, "/usr/lib/sim", {}, {}, "com.apple.CoreSimulator.SimDevice.A1", true),
         "simulator", "iOS Simulator", false, {}},
        {"simulator application by its own identifier",
         proc("Simulator", 41, 1, "/x/Simulator.app/Contents/MacOS/Simulator", "com.apple.iphonesimulator"),
         "simulator", "iOS Simulator", false, {}},
        {"owner identifier decides the simulator rule, not the own one",
         proc("tool", 42, 1, "/usr/bin/tool", "com.apple.CoreSimulator.X", {}, "com.example.owner", true), "sys",
         Strings::groupSystem(), true, {}},
        {"simulator prefix is case-sensitive",
         proc("tool", 43, 1, "/usr/bin/tool", {}, {}, "com.apple.coresimulator.x", true), "sys",
         Strings::groupSystem(), true, {}},
        {"system before the path rules", proc("Editor", 50, 1, editorMain, {}, {}, {}, true), "sys",
         Strings::groupSystem(), true, {}},
        {"nested helper bundle: the outermost wins", proc("Agent", 51, 812, nestedAgent), "a:/Applications/Editor.app",
         "Editor Pro", false, "/Applications/Editor.app"},
        {"owner path beats the bundle identifier",
         proc("helper", 52, 812, "/usr/libexec/helper", "com.example.tool", editorMain),
         "a:/Applications/Editor.app", "Editor Pro", false, "/Applications/Editor.app"},
        {"executable path before owner path",
         proc("Other", 53, 1, "/Applications/Other.app/Contents/MacOS/Other", {}, editorMain),
         "a:/Applications/Other.app", "Other", false, "/Applications/Other.app"},
        {"a desktop entry as owner is the application",
         proc("firefox", 54, 1, "/usr/lib/firefox/firefox", "firefox", "/usr/share/applications/firefox.desktop"),
         "a:/usr/share/applications/firefox.desktop", "firefox", false, "/usr/share/applications/firefox.desktop"},
        {"bundle identifier, titled after its last point",
         proc("tool", 55, 812, "/usr/local/bin/tool", "com.example.tool"), "b:com.example.tool", "tool", false, {}},
        {"own identifier before the owner's",
         proc("tool", 56, 812, "/usr/local/bin/tool", "com.example.tool", {}, "com.example.owner"),
         "b:com.example.tool", "tool", false, {}},
        {"owner identifier alone", proc("x", 57, 812, "/usr/bin/x", {}, {}, "org.example.Owner"),
         "b:org.example.Owner", "Owner", false, {}},
        {"identifier ending in a point gives an empty title", proc("x", 58, 812, "/usr/bin/x", "com.example."),
         "b:com.example.", "", false, {}},
        {"identifier without a point is its own title", proc("x", 59, 812, "/usr/bin/x", "tool"), "b:tool", "tool",
         false, {}},
        {".app is case-sensitive", proc("x", 60, 812, "/Apps/Editor.APP/x"), "p:812", "x", false, {}},
        {"parent 1: by name", proc("worker", 61, 1, "/usr/bin/worker"), "n:worker", "worker", false, {}},
        {"parent 0 and nameless: by pid", proc("", 62, 0, ""), "pid:62", "62", false, {}},
        {"negative pid in plain decimal", proc("", -7, 1, ""), "pid:-7", "-7", false, {}},
        {"negative parent in plain decimal", proc("x", 63, -2, ""), "p:-2", "x", false, {}},
        {"empty bundle identifier still counts", proc("x", 64, 812, "/usr/bin/x", ""), "b:", "", false, {}},
    };
    // Grouped alone, each process must form exactly one group whose energy equals its own and
    // whose only member is the process unchanged.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto groups = service.group({c.process});
        ASSERT_EQ(groups.size(), 1u);
        const auto& g = groups[0];
        EXPECT_EQ(g.id, c.id);
        EXPECT_EQ(g.name, c.title);
        EXPECT_EQ(g.isSystem, c.isSystem);
        EXPECT_EQ(g.appBundlePath, c.appBundlePath);
        EXPECT_EQ(g.energy, c.process.energy);
        EXPECT_EQ(g.processEnergyImpacts, std::vector<ProcessEnergyImpact>{c.process});
    }
}

// Both paths lie inside Editor.app, so the nested helper bundle joins the main process; energies
// add to 3 + 5 = 8, and members come out largest first, so the agent (5) precedes the main process
// (3).
TEST_F(Grouping, NestedHelperJoinsTheMainProcess) {
    const auto main = proc("Editor", 100, 1, "/Applications/Editor.app/Contents/MacOS/Editor", {}, {}, {}, false, 3);
    const auto agent = proc("Agent", 101, 100,
                            "/Applications/Editor.app/Contents/Frameworks/Agent.app/Contents/MacOS/Agent", {}, {}, {},
                            false, 5);
    const auto groups = service.group({main, agent});
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].id, "a:/Applications/Editor.app");
    EXPECT_EQ(groups[0].energy, 8);
    EXPECT_EQ(groups[0].processEnergyImpacts, (std::vector<ProcessEnergyImpact>{agent, main}));
}

// The same parent wins over the names, so alpha and beta share "p:812".
TEST_F(Grouping, SameParentThenParentOneThenNameless) {
    const auto a = proc("alpha", 200, 812, "/usr/bin/alpha", {}, {}, {}, false, 1);
    const auto b = proc("beta", 201, 812, "/usr/bin/beta", {}, {}, {}, false, 2);
    auto groups = service.group({a, b});
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].id, "p:812");
    EXPECT_EQ(groups[0].name, "alpha"); // the first in input order, not the largest
    EXPECT_EQ(groups[0].energy, 3);

    // Copies, so that a and b keep parent 812 for the nameless case further down.
    auto a1 = a, b1 = b;
    a1.ppid = b1.ppid = 1;
    groups = service.group({a1, b1});
    ASSERT_EQ(groups.size(), 2u);
    ASSERT_NE(find(groups, "n:alpha"), nullptr);
    EXPECT_EQ(find(groups, "n:beta")->name, "beta");

    // Empty name and parent 0: neither the parent rule nor the name rule applies, leaving the pid
    // as key and as title.
    auto nameless = a;
    nameless.name = "";
    nameless.ppid = 0;
    groups = service.group({nameless});
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].id, "pid:200");
    EXPECT_EQ(groups[0].name, "200");
}

// Three processes in three groups with timestamps 5000, 9000 and 7000 ms: each group is expected
// to carry 9000 ms, the newest in the whole input rather than in its own members, and a saving of
// 0, while the member records keep their own values.
TEST_F(Grouping, EveryGroupCarriesTheNewestTimestampAndNoSavings) {
    auto a = proc("a", 1, 1, "/usr/bin/a");
    auto b = proc("b", 2, 1, "/usr/bin/b");
    auto c = proc("c", 3, 1, "/usr/bin/c", {}, {}, {}, true);
    a.timestamp = Instant::fromMillis(5'000);
    b.timestamp = Instant::fromMillis(9'000);
    c.timestamp = Instant::fromMillis(7'000);
    a.estimatedMinutesSaved = 12;
    const auto groups = service.group({a, b, c});
    ASSERT_EQ(groups.size(), 3u);
    for (const auto& g : groups) {
        EXPECT_EQ(g.timestamp, Instant::fromMillis(9'000)) << g.id;
        EXPECT_EQ(g.estimatedMinutesSaved, 0) << g.id;
    }
    EXPECT_EQ(find(groups, "sys")->isSystem, true);
    EXPECT_EQ(find(groups, "n:a")->processEnergyImpacts[0].estimatedMinutesSaved, 12); // members as given
}

// All five share one bundle identifier and so form one group. Expected order is energy descending
// (z at 4 first), then name with "Z" before "a" as in plain character order, then id ascending to
// separate the two "a" records; total energy is 1 + 1 + 4 + 1 + 1 = 8.
TEST_F(Grouping, MembersSortByEnergyThenNameThenId) {
    auto p = [](std::string name, std::string id, double energy) {
        auto x = proc(std::move(name), 9, 812, "/usr/bin/x", "com.example.x", {}, {}, false, energy);
        x.id = std::move(id);
        return x;
    };
    const auto groups = service.group({p("b", "2", 1), p("a", "9", 1), p("z", "1", 4), p("a", "3", 1), p("Z", "0", 1)});
    ASSERT_EQ(groups.size(), 1u);
    std::vector<std::string> order;
    for (const auto& m : groups[0].processEnergyImpacts) order.push_back(m.name + m.id);
    EXPECT_EQ(order, (std::vector<std::string>{"z1", "Z0", "a3", "a9", "b2"}));
    EXPECT_EQ(groups[0].energy, 8);
}

// sim2 lies inside Editor.app yet lands in the simulator group, so the simulator rule comes before
// the path rule; d1 and d2 join the system group despite a bundle identifier and a different
// parent. The simulator group itself is not marked as system.
TEST_F(Grouping, SimulatorAndSystemGroupsCollectAcrossPaths) {
    const auto groups = service.group({
        proc("sim1", 1, 1, "/a/x", {}, {}, "com.apple.CoreSimulator.One", true),
        proc("sim2", 2, 1, "/Applications/Editor.app/x", "com.apple.iphonesimulator"),
        proc("d1", 3, 1, "/usr/sbin/d1", "org.freedesktop.d1", {}, {}, true),
        proc("d2", 4, 77, "/usr/sbin/d2", {}, {}, {}, true),
    });
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(find(groups, "simulator")->processEnergyImpacts.size(), 2u);
    EXPECT_FALSE(find(groups, "simulator")->isSystem);
    EXPECT_EQ(find(groups, "sys")->processEnergyImpacts.size(), 2u);
    EXPECT_EQ(find(groups, "sys")->name, "System processes");
}

// isSystemBucket follows the system flag except when the simulator rule takes the process: an
// identifier beginning with the CoreSimulator prefix as plain text, with no check for a following
// point, or one exactly equal to the iphonesimulator identifier. When an owner identifier is
// present, it alone decides, in both directions.
TEST(GroupingSystemBucket, FlagsAndStoredRecords) {
    struct Case {
        bool isSystem;
        Opt bundleID, ownerBundleID;
        bool expected;
    };
    const Case cases[] = {
        {true, {}, {}, true},
        {false, {}, {}, false},
        {true, "com.apple.CoreSimulator", {}, false},
        {true, "com.apple.CoreSimulatorX.more", {}, false},
        {true, "com.apple.iphonesimulator", {}, false},
        {true, "com.apple.iphonesimulator.helper", {}, true}, // equality, not a prefix
        {true, "com.apple.CoreSimulator.x", "com.example.owner", true},
        {true, "com.example.own", "com.apple.CoreSimulator.x", false},
        {false, "com.apple.CoreSimulator.x", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bundleID.value_or("-") + " / " + c.ownerBundleID.value_or("-"));
        EXPECT_EQ(EnergyImpactGroupingService::isSystemBucket(c.isSystem, c.bundleID, c.ownerBundleID), c.expected);
        // The overload taking a stored ProcessEnergy must give the same answer for the same flags
        // and identifiers; the path is an ordinary one, so no bundle rule is involved.
        ProcessEnergy stored;
        stored.isSystem = c.isSystem;
        stored.bundleID = c.bundleID;
        stored.ownerBundleID = c.ownerBundleID;
        stored.path = "/usr/bin/x";
        EXPECT_EQ(EnergyImpactGroupingService::isSystemBucket(stored), c.expected);
    }
}

// The expected path ends after the first component ending exactly in ".app" (case-sensitive, and
// ".apps" does not count, while a bare ".app" does), with any trailing slash dropped and relative
// paths kept relative. A ".desktop" name counts only as the last component with no trailing slash,
// and an earlier ".app" wins over a later ".desktop".
TEST(GroupingAppBundlePath, Components) {
    struct Case {
        Opt path;
        Opt expected;
    };
    const Case cases[] = {
        {{}, {}},
        {"", {}},
        {"/usr/bin/tool", {}},
        {"/Applications/Editor.app/Contents/MacOS/Editor", "/Applications/Editor.app"},
        {"/Applications/Editor.app/Contents/Frameworks/Agent.app/Contents/MacOS/Agent", "/Applications/Editor.app"},
        {"/Applications/Editor.app", "/Applications/Editor.app"},
        {"Editor.app/Contents/MacOS/Editor", "Editor.app"},
        {"/Applications/Editor.app/", "/Applications/Editor.app"},
        {"/Apps/Editor.APP/x", {}},
        {"/Apps/Editor.apps/x", {}},
        {"/Apps/.app/x", "/Apps/.app"},
        {"/usr/share/applications/org.gnome.Terminal.desktop", "/usr/share/applications/org.gnome.Terminal.desktop"},
        {"org.gnome.Terminal.desktop", "org.gnome.Terminal.desktop"},
        {"/usr/share/applications/x.desktop/", {}},
        {"/usr/share/x.desktop/bin/x", {}},
        {"/usr/share/x.DESKTOP", {}},
        {"/opt/Tool.app/share/tool.desktop", "/opt/Tool.app"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.value_or("<none>"));
        EXPECT_EQ(EnergyImpactGroupingService::appBundlePath(c.path), c.expected);
    }
}

// The expected order is localized CFBundleDisplayName, plain CFBundleDisplayName, localized
// CFBundleName, plain CFBundleName, then the file name without ".app" or ".desktop". Values that
// are not text are skipped, but the first text value found, if empty, sends the name straight to
// the file name, as EmptyDisplay and EmptyLocal show. Percent signs and braces come back verbatim,
// with no formatting applied.
TEST(GroupingAppName, DisplayNameThenNameThenFileName) {
    auto reader = std::make_shared<FixtureBundleInfoReader>();
    const PropertyDictionary none;
    struct Case {
        const char* path;
        PropertyDictionary localized, plain;
        std::string expected;
    };
    const Case cases[] = {
        {"/A/Loc.app", {{"CFBundleDisplayName", "Lokal"}}, {{"CFBundleDisplayName", "Plain"}}, "Lokal"},
        {"/A/Plain.app", none, {{"CFBundleDisplayName", "Plain"}, {"CFBundleName", "Name"}}, "Plain"},
        {"/A/LocName.app", {{"CFBundleName", "Lokal"}}, {{"CFBundleName", "Name"}}, "Lokal"},
        {"/A/DisplayOverName.app", {{"CFBundleName", "Lokal"}}, {{"CFBundleDisplayName", "Shown"}}, "Shown"},
        {"/A/Name.app", none, {{"CFBundleName", "Name"}}, "Name"},
        {"/A/EmptyDisplay.app", none, {{"CFBundleDisplayName", ""}, {"CFBundleName", "Name"}}, "EmptyDisplay"},
        {"/A/EmptyLocal.app", {{"CFBundleDisplayName", ""}}, {{"CFBundleDisplayName", "Plain"}}, "EmptyLocal"},
        {"/A/NotText.app", {{"CFBundleDisplayName", 7}}, {{"CFBundleDisplayName", "Plain"}}, "Plain"},
        {"/A/NoText.app", {{"CFBundleDisplayName", true}}, {{"CFBundleName", PropertyList{"x"}}}, "NoText"},
        {"/A/Nothing.app", none, none, "Nothing"},
        {"/A/Format %@ %d.app", none, {{"CFBundleName", "50%% %@ %d {0}"}}, "50%% %@ %d {0}"},
        {"/usr/share/applications/org.gnome.Terminal.desktop", none, none, "org.gnome.Terminal"},
    };
    // Every case's dictionaries are registered before the service is built; the pair holds the
    // localized dictionary first and the plain one second.
    for (const auto& c : cases) reader->bundles[c.path] = {c.localized, c.plain};
    const EnergyImpactGroupingService service(reader);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(service.appName(c.path), c.expected);
    }
    // Bundles that cannot be opened are named from their path.
    EXPECT_EQ(service.appName("/Volumes/Stick/Tool.app"), "Tool");
    EXPECT_EQ(service.appName("Tool.app"), "Tool");
    // Stripping the suffix is case-sensitive, so ".App" stays part of the name; a bare ".app"
    // strips to an empty name.
    EXPECT_EQ(service.appName("/Volumes/Stick/Tool.App"), "Tool.App");
    EXPECT_EQ(service.appName("/Volumes/Stick/.app"), "");
    // A service built with no reader still names the bundle from its path.
    EXPECT_EQ(EnergyImpactGroupingService().appName("/Applications/Editor.app"), "Editor");
}

// With a reader that knows no bundles, the group still keys on the application path and takes its
// title from the path.
TEST(GroupingAppName, UnopenableBundleTitlesTheGroupFromItsPath) {
    const EnergyImpactGroupingService service(std::make_shared<FixtureBundleInfoReader>());
    const auto groups = service.group({proc("Tool", 5, 1, "/Volumes/Stick/Tool.app/Contents/MacOS/Tool")});
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].id, "a:/Volumes/Stick/Tool.app");
    EXPECT_EQ(groups[0].name, "Tool");
}

// Changing the reader's entry between two group calls changes the title, so no name may be kept
// from one call to the next.
TEST(GroupingAppName, RenamedBundleShowsItsNewNameAtTheNextCall) {
    auto reader = std::make_shared<FixtureBundleInfoReader>();
    reader->bundles["/Applications/Editor.app"] = {{}, {{"CFBundleName", "Old"}}};
    const EnergyImpactGroupingService service(reader);
    const auto p = proc("Editor", 1, 1, "/Applications/Editor.app/Contents/MacOS/Editor");
    EXPECT_EQ(service.group({p})[0].name, "Old");
    reader->bundles["/Applications/Editor.app"] = {{}, {{"CFBundleName", "New"}}};
    EXPECT_EQ(service.group({p})[0].name, "New");
}

// Fifty records with parents 2 to 6, half inside Editor.app, so both path groups and parent groups
// occur. The single-threaded result is the reference, and six threads each group the same input 50
// times against it.
TEST(GroupingConcurrency, ManyThreadsGroupAtOnce) {
    auto reader = bundles();
    const EnergyImpactGroupingService service(reader);
    std::vector<ProcessEnergyImpact> input;
    for (int i = 0; i < 50; ++i)
        input.push_back(proc("p" + std::to_string(i), i + 2, i % 5 + 2,
                             i % 2 ? "/Applications/Editor.app/Contents/MacOS/x" : "/usr/bin/x"));
    const auto expected = service.group(input);
    std::vector<std::thread> threads;
    // Mismatches are counted atomically because all six threads write to the counter.
    std::atomic<int> mismatches{0};
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i)
                if (service.group(input) != expected) ++mismatches;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(mismatches, 0);
}

} // namespace
} // namespace vantorel
