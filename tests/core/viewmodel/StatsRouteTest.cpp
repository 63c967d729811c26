/*
 * Tests StatsRoute::of, which reduces the stats screen's selection state to one route with a
 * string id. The priority runs: a selected group, then a battery page (on the battery tab only),
 * then a period application, then a night, then a session, and otherwise the tab itself. It also
 * checks the lookup order of selectedGroup and the tab picker's list. The helpers group, night and
 * periodApp build minimal selections.
 */
#include <gtest/gtest.h>

#include "StatsTestSupport.h"
#include "core/viewmodel/StatsRoute.h"

namespace vantorel {
namespace {

using stats_test::utc;

// Names are "App " followed by the id, so a lookup that returns the right group can be checked by
// name.
PeriodConsumption::Group group(std::string id, double watts = 1) {
    return PeriodConsumption::Group{.id = id, .name = "App " + id, .watts = watts};
}

// The gap starts at 22:40Z; night ids are built from this instant.
SelectedNight night() {
    SelectedNight n;
    n.gap.startedAt = utc("2025-03-12T22:40:00Z");
    n.gap.endedAt = utc("2025-03-13T06:10:00Z");
    return n;
}

AppPeriodHistory periodApp() {
    AppPeriodHistory h;
    h.name = "Editor";
    return h;
}

TEST(StatsRoute, FirstMatchingSelectionWins) {
    const auto session = stats_test::session("s1", utc("2025-03-12T08:00:00Z"), utc("2025-03-12T10:00:00Z"));
    const StatsTab battery{StatsTab::battery};
    const StatsTab history{StatsTab::history};
    struct Case {
        const char* what;
        StatsRoute::State state;
        std::string id;
    };
    // State fields by position: selected group, tab, battery page, period application, night,
    // session. Each case removes the winner of the case before it, so the priority order is walked
    // step by step.
    const Case cases[] = {
        {"an application beats a battery page on the battery tab",
         {group("a"), battery, BatteryPage::temperature, periodApp(), night(), session}, "app:a"},
        {"a battery page beats a night on the battery tab",
         {std::nullopt, battery, BatteryPage::temperature, std::nullopt, night(), session}, "battery:temperature"},
        {"a battery page is ignored on the history tab",
         {std::nullopt, history, BatteryPage::capacity, std::nullopt, night(), std::nullopt},
         "night:2025-03-12T22:40:00Z"},
        {"a period application beats a night",
         {std::nullopt, history, std::nullopt, periodApp(), night(), std::nullopt}, "period:Editor"},
        {"a night beats a session", {std::nullopt, history, std::nullopt, std::nullopt, night(), session},
         "night:2025-03-12T22:40:00Z"},
        {"a session", {std::nullopt, history, std::nullopt, std::nullopt, std::nullopt, session}, "session:s1"},
        {"nothing selected", {std::nullopt, history}, "tab:history"},
        {"the battery tab without a page", {std::nullopt, battery}, "tab:battery"},
    };
    for (const auto& c : cases) EXPECT_EQ(StatsRoute::of(c.state).id(), c.id) << c.what;
}

// Night ids use the UTC identifier of the gap start, so they stay the same whatever zone is
// pinned.
TEST(StatsRoute, NightIdentifierIsTheGapStartInUtcWhateverTheZone) {
    for (const char* zone : {"Europe/Berlin", "America/Los_Angeles", "Asia/Kolkata"}) {
        ScopedLocale pinned(LocaleContext("de_DE", zone));
        EXPECT_EQ(StatsRoute::of({.selectedNight = night()}).id(), "night:2025-03-12T22:40:00Z") << zone;
    }
}

// Each battery page's id is its raw value prefixed with "battery:".
TEST(StatsRoute, EveryBatteryPageHasItsRawValue) {
    const std::pair<BatteryPage, const char*> pages[] = {
        {BatteryPage::capacity, "battery:capacity"}, {BatteryPage::standing, "battery:standing"},
        {BatteryPage::life, "battery:life"},         {BatteryPage::resource, "battery:resource"},
        {BatteryPage::discharge, "battery:discharge"}, {BatteryPage::bands, "battery:bands"},
        {BatteryPage::temperature, "battery:temperature"}};
    for (const auto& [page, id] : pages)
        EXPECT_EQ(StatsRoute::of({.statsTab = {StatsTab::battery}, .batteryPage = page}).id(), id);
}

// Lookup goes window list, then current list, then live list: "a" is in all three and takes the
// window's 3 W, and "b" takes the current list's 2 W. A group found only in the live list keeps
// its name but has zero watts and minutes. It is not found at all when the live list is absent,
// and an unknown id or no id finds nothing.
TEST(StatsRoute, SelectedGroupPrefersWindowThenCurrentThenLive) {
    const PeriodConsumption window{.groups = {group("a", 3)}};
    const PeriodConsumption current{.groups = {group("a", 2), group("b", 2)}};
    LiveConsumption live;
    live.items = {{.id = "a", .name = "Live a", .consumedFraction = 0.4, .watts = 5},
                  {.id = "c", .name = "Live c", .consumedFraction = 0.2, .watts = 7}};

    EXPECT_EQ(StatsRoute::selectedGroup("a", window, current, live)->watts, 3);
    EXPECT_EQ(StatsRoute::selectedGroup("b", window, current, live)->watts, 2);
    const auto fromLive = StatsRoute::selectedGroup("c", window, current, live);
    ASSERT_TRUE(fromLive);
    EXPECT_EQ(fromLive->name, "Live c");
    EXPECT_EQ(fromLive->watts, 0) << "a live group carries no watts";
    EXPECT_EQ(fromLive->spentMinutes, 0);
    EXPECT_FALSE(StatsRoute::selectedGroup("c", window, current, std::nullopt)) << "a stale live list gives none";
    EXPECT_FALSE(StatsRoute::selectedGroup("zz", window, current, live));
    EXPECT_FALSE(StatsRoute::selectedGroup(std::nullopt, window, current, live));
}

// The picker lists Session, History and Battery in that order, and "overview" is not a known raw
// value.
TEST(StatsTab, PickerOffersTheThreeTabsInOrder) {
    std::vector<std::string> titles;
    for (const auto& tab : StatsTab::available()) titles.push_back(tab.title());
    EXPECT_EQ(titles, (std::vector<std::string>{"Session", "History", "Battery"}));
    EXPECT_FALSE(StatsTab::fromRaw("overview"));
}

} // namespace
} // namespace vantorel
