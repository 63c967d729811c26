/*
 * Checks that NightRequesterLabel::display maps a fixed set of requester identifiers to readable
 * names and returns any other string, the empty one included, unchanged.
 */
#include <gtest/gtest.h>

#include "core/analysis/NightRequesterLabel.h"

using namespace vantorel;

TEST(NightRequesterLabel, KnownIdentifiersReadAsNamesOthersUnchanged) {
    const std::pair<const char*, const char*> cases[] = {
        {"com.apple.searchd", "Search indexing"},
        {"com.apple.FileProvider", "Cloud files"},
        {"com.apple.filevault", "Disk encryption"},
        {"com.apple.chronod", "Widgets"},
        {"com.apple.calaccessd", "Calendar"},
        {"com.apple.dataaccess", "Accounts"},
        {"com.apple.mediaanalysisd", "Photo analysis"},
        {"com.apple.osanalytics", "Diagnostics"},
        {"powerd", "System power management"},
        {"com.apple.fileprovider", "com.apple.fileprovider"}, // exact match only
        {"com.apple.dasd:abc", "com.apple.dasd:abc"},
        {"", ""},
    };
    // Matching is exact and case-sensitive, and names() holds nine entries, as many as the mapped
    // cases above.
    for (const auto& [id, label] : cases) EXPECT_EQ(NightRequesterLabel::display(id), label) << id;
    EXPECT_EQ(NightRequesterLabel::names().size(), 9u);
}
