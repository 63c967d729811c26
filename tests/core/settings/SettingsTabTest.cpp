/*
 * Checks that settingsTabFromRaw accepts only exact raw strings and round-trips every tab in
 * allSettingsTabs, and that the tabs come in General, Notifications, Measurements order with those
 * titles.
 */
#include <gtest/gtest.h>

#include "core/settings/SettingsTab.h"

namespace vantorel {
namespace {

TEST(SettingsTabTest, OnlyTheExactRawValuesParseAndEachRoundTrips) {
    for (const auto tab : allSettingsTabs) EXPECT_EQ(settingsTabFromRaw(rawValue(tab)), tab);
    // Case changes, a trailing space, empty input and near-miss names must all be rejected.
    for (const char* raw : {"General", "", "general ", "METHODOLOGY", "measurements", "notification"})
        EXPECT_EQ(settingsTabFromRaw(raw), std::nullopt) << '"' << raw << '"';
}

TEST(SettingsTabTest, SegmentsComeInOrderWithTheirTitles) {
    std::vector<std::string> titles;
    for (const auto tab : allSettingsTabs) titles.push_back(title(tab));
    EXPECT_EQ(titles, (std::vector<std::string>{"General", "Notifications", "Measurements"}));
}

} // namespace
} // namespace vantorel
