/*
 * Scans every English catalog text and every shipped translation table for a fixed list of another
 * desktop platform's names, machines, tools and settings, in English and German. It also checks a
 * set of English texts exactly as the screens show them. Matching lower-cases ASCII only, then
 * counts a hit only if the code points on both sides are not word characters. UTF-8 is decoded by
 * hand so that accented Latin letters count as part of a word.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "core/support/LocaleContext.h"
#include "core/text/CatalogData.h"
#include "core/text/Strings.h"
#include "core/text/TextCatalog.h"

using namespace vantorel;

namespace {

// The code point that ends just before `at`, or starts at `at`; 0 at either end.
char32_t codePointBefore(std::string_view s, std::size_t at) {
    // At the start of the string there is no code point before.
    if (at == 0) return 0;
    // Walks back over continuation bytes, which have the form 10xxxxxx, to the lead byte of the
    // sequence that ends at at.
    std::size_t start = at - 1;
    while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    // An ASCII lead byte is the code point by itself.
    char32_t cp = static_cast<unsigned char>(s[start]);
    if (cp < 0x80) return cp;
    // The lead byte tells how many continuation bytes follow: 0xF0 and up means 3, 0xE0 and up
    // means 2, and anything else means 1.
    const int extra = cp >= 0xF0 ? 3 : cp >= 0xE0 ? 2 : 1;
    // This masks off the length marker: 0x3F >> 1 = 0x1F keeps five bits of a two-byte lead, >> 2
    // keeps four and >> 3 keeps three. For example, é is C3 A9: 0xC3 & 0x1F = 3, then (3 << 6) |
    // (0xA9 & 0x3F) = 0xE9.
    cp &= 0x3F >> extra;
    for (std::size_t i = start + 1; i < at; ++i) cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    return cp;
}
char32_t codePointAt(std::string_view s, std::size_t at) {
    // Past the end there is no code point.
    if (at >= s.size()) return 0;
    // Finds where the sequence starting at at ends, then decodes it by looking back from that end.
    std::size_t end = at + 1;
    while (end < s.size() && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) ++end;
    return codePointBefore(s, end);
}
bool isWordChar(char32_t c) {
    // In ASCII, isalnum decides, so digits count as word characters too.
    if (c < 0x80) return std::isalnum(static_cast<int>(c)) != 0;
    // Above ASCII, U+00C0 through U+024F counts as a letter except × and ÷, and everything else
    // ends a word. So the é in Macé blocks a match, while the curly apostrophe in Mac’s does not.
    return c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7; // Latin letters
}

// Whether `text` holds `word` (lower case) as a whole word, ignoring ASCII case.
bool namesWord(std::string_view text, std::string_view word) {
    // Only ASCII is lower-cased, so a non-ASCII letter in a listed word, such as ä, must match
    // exactly as written.
    std::string lower(text);
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Every occurrence is tried, advancing one byte each time, so a first hit inside a longer word
    // does not hide a later whole-word hit.
    for (auto at = lower.find(word); at != std::string::npos; at = lower.find(word, at + 1))
        if (!isWordChar(codePointBefore(lower, at)) && !isWordChar(codePointAt(lower, at + word.size())))
            return true;
    return false;
}

// The other desktop platform, its machines, tools, settings and vendor, in
// English and German.
constexpr std::string_view kForeignWords[] = {
    "mac", "macs", "macos", "mac os", "os x", "macbook", "macbooks", "imac", "apple", "icloud",
    "activity monitor", "system settings", "system preferences", "energy impact", "low power mode",
    "spotlight", "filevault", "finder", "dock", "menu bar", "powermetrics", "ioreport", "iokit", "pmset",
    "powerd", "coalition", "coalitions", "neural engine",
    "aktivitätsanzeige", "systemeinstellungen", "menüleiste", "energiebelastung",
};

// Produces one message for each listed word found, naming the place and the text, so a failure
// shows every offending text at once.
std::vector<std::string> foreignWordsIn(std::string_view where, std::string_view text) {
    std::vector<std::string> found;
    for (auto word : kForeignWords)
        if (namesWord(text, word)) found.push_back(std::string(where) + ": \"" + std::string(word) + "\" in " + std::string(text));
    return found;
}

} // namespace

TEST(TextTables, WordsAreFoundWholeAndInAnyCase) {
    struct Case {
        std::string_view text, word;
        bool found;
    };
    // The cases cover ASCII case, curly quotes and apostrophes as boundaries, an accented letter
    // continuing a word, a word inside a longer word, a following letter, and the empty text.
    const Case cases[] = {
        {"Your Mac woke once", "mac", true},
        {"MAC", "mac", true},
        {"the Mac\u2019s own power", "mac", true},
        {"des Macs", "macs", true},
        {"dein macOS-Ladelimit", "macos", true},
        {"normal for a MacBook.", "macbook", true},
        {"\u201cApple\u201d", "apple", true},
        {"in der Aktivitätsanzeige", "aktivitätsanzeige", true},
        {"in the menu bar", "menu bar", true},
        {"the machine", "mac", false},
        {"Macé", "mac", false},
        {"pineapple", "apple", false},
        {"docking station", "dock", false},
        {"", "mac", false},
    };
    for (const auto& c : cases) EXPECT_EQ(namesWord(c.text, c.word), c.found) << c.text << " / " << c.word;
}

// Every text is read on Linux: none names another platform, its machines,
// its tools or its vendor.
TEST(TextTables, NoTextNamesAnotherPlatform) {
    std::vector<std::string> found;
    // Collects each batch of messages, so all findings are compared together at the end.
    auto add = [&found](std::vector<std::string> more) { found.insert(found.end(), more.begin(), more.end()); };
    for (const auto& e : TextCatalog::entries()) {
        add(foreignWordsIn(e.key, e.text));
        // Plural variants are scanned as well as the main text.
        add(foreignWordsIn(e.key, e.pluralOne));
        add(foreignWordsIn(e.key, e.pluralOther));
    }
    const auto tables = compiledTranslationTables();
    // With no shipped tables the loop below would check nothing, so an empty list fails the test.
    ASSERT_FALSE(tables.empty());
    for (const auto& table : tables) {
        for (const auto& [key, text] : table.texts) add(foreignWordsIn(table.language + " " + key, text));
        for (const auto& [key, variants] : table.plurals)
            for (const auto& [category, variant] : variants)
                add(foreignWordsIn(table.language + " " + key + " " + category, variant));
    }
    // Comparing against an empty vector prints every finding on failure.
    EXPECT_EQ(found, std::vector<std::string>{});
}

// The texts as the screens show them, in English.
TEST(TextTables, EnglishTextsReadAsTheScreensShowThem) {
    // Pinned to US English, so numbers, separators and plurals come out as written below.
    ScopedLocale pin(LocaleContext{"en_US", "America/New_York"});
    struct Row {
        std::string got, expected;
    };
    // Each row pairs an accessor's output with the exact expected text, including the dashes,
    // arrows, quotes and special spaces it must keep. Arguments passed as text, such as "%@" or
    // "—", must appear unchanged.
    const std::vector<Row> rows = {
        {Strings::unitsPointsPerHour(), "% an hour"},
        {"12" + Strings::unitsPercentGap() + "%", "12%"},
        {Strings::chartLegendAverage("%@"), "avg %@"},
        {Strings::statsBatteryVerdictDetailWornCapacity(Strings::statsBatteryYearsMonths(31 / 12, 31 % 12), "78%"),
         "It has run 2 y 7 mo. Capacity is down to 78% — below the 80% at which a battery counts as worn out."},
        {Strings::healthBasisNormal(), "above 80% of factory"},
        {Strings::statsBatteryAgingScaleBelow(70), "scale 70–100% · a battery counts as worn out below 80%"},
        {Strings::statsShowAll(12), "Show all (12) \u203a"},
        {Strings::statsOtherApps(4), "Other (4)"},
        {Strings::statsOtherApps(12345), "Other (12345)"},
        {Strings::statsSessionHeaderNow("Today", "09:12"), "Session \u00b7 Today 09:12 \u2192 now"},
        {Strings::statsSessionHeaderLast("Yesterday", "21:04", "23:10"), "Last session · Yesterday 21:04\u201323:10"},
        {Strings::statsFilterClear(), "clear filter \u00d7"},
        {Strings::statsAppsHead(), "ENERGY BY APP"},
        {Strings::appNowLegendSelf("Editor", "%@"), "Editor %@"},
        {Strings::appNowLegendRest("%@"), "Everything else %@"},
        {Strings::appBridgePeriod("Editor", "30 days", "2 h", "x"), "Editor over 30 days \u2014 2 h x"},
        {Strings::appPeriodSubtitle("all time"), "over all time"},
        {Strings::appPeriodRunsDetail(1234), "of 1234 in this stretch"},
        {Strings::detailProcessPid(4321), "PID 4321"},
        {Strings::gapDeltaDown(7), "\u22127%"},
        {Strings::gapDeltaUp(12), "+12%"},
        {Strings::gapDeltaNone(), "0%"},
        {Strings::gapChargeChange(80, 57), "80% \u2192 57%"},
        {Strings::gapRangeAdapter("22:10", "07:30", 96), "22:10 → 07:30 · 96 W"},
        {Strings::gapRangeChargingAdapter("22:10", "07:30", 96), "22:10 → 07:30 · on charge · 96 W"},
        {Strings::gapRangeRate("22:10", "07:30", "1.5%"), "22:10 → 07:30 · 1.5% an hour"},
        {Strings::sessionChargePoints(23), "23%"},
        {Strings::statsSessionChargeDrop(80, 57), "80% → 57%"},
        {Strings::statsSessionRange("09:12", "11:40", "2 h 28 min"), "09:12\u201311:40 \u00b7 2 h 28 min"},
        {Strings::statsSessionSince("09:12", "40 min"), "since 09:12 · 40 min"},
        {Strings::statsSessionRate("1.5%") + " · " + Strings::statsSessionAvg("6.2 W"), "1.5% an hour · avg 6.2 W"},
        {Strings::statsSessionEnergyOnly("4.2\u2009Wh"), "4.2\u2009Wh used"},
        {Strings::statsSessionTop("Editor"), "mostly — Editor"},
        {Strings::statsTotalPerDayDetail(14), "and 14% of charge"},
        {Strings::statsTotalSpentDetail(230), "230% of charge used in total"},
        {Strings::statsSessionCollecting(), "collecting the first minutes\u2026"},
        {Strings::statsBreakdownTitle("all time"), "Where it went over all time"},
        {Strings::popoverSleptSub("A", "B", "C", "D"), "A an hour, over the B from C to D."},
        {Strings::popoverSpreadOutTitle("4.5 W", "12 W"), "Apps use 4.5 W of 12 W"},
        {Strings::popoverHiddenApps(3), "3 hidden"},
        {Strings::popoverNothingDetail("4.5 W", "—"),
         "Apps use 4.5 W of —. The rest is screen and system — the backlight and services, and that can't be quit."},
        {Strings::chargingDeficitSub("45", "30"),
         "The computer needs 45 W but receives 30 — that's why the charge falls. Quit the app named above, or plug the "
         "charger in directly."},
        {Strings::chargingHealthCapacity(87), "87% of original capacity"},
        {Strings::chargingCareSub(""), ". Living at a high charge wears the battery faster than the cycles themselves."},
        {Strings::chargingFlowMac("%@"), "Powering %@"},
        {Strings::chargingReceiptLabelDay("Yesterday"), "Last session · Yesterday"},
        {Strings::chargingLineFinishing(), "At 100%, still topping up the last of it"},
        {Strings::popoverChargeFrom("1 h 5 min", 87), "On battery 1 h 5 min · was 87%"},
        {Strings::chargingLineHeldLimit(80), "Held at 80% by your charge limit"},
        {Strings::headerOnAcChargingPower(0), "Charging power: 0.0 W"},
        {Strings::headerFactsUnplugNow("5 h 10 min", "14 W"), "unplug now 5 h 10 min at 14 W"},
        {Strings::quitFlowMeasuredSub(12), "That's +12 min at the current charge, if you don't reopen it"},
        {Strings::powerWattsBelowHalfNumber("0.5"), "< 0.5"},
        {Strings::powerWattsBelowHalfNumber("0,5"), "< 0,5"},
        {Strings::batteryDrawLegendApps("%@"), "Apps %@"},
        {Strings::batteryDrawLegendRest("%@"), "Screen and system %@"},
        {Strings::popoverAllApps(12), "All apps (12)"},
        {Strings::batteryDrawCaption("—"), "average over —"},
        {Strings::settingsAboutVersion("1.2", "—"), "Version 1.2 (—)"},
        {Strings::notifyNightCostBody("7 hr", 7), "It slept 7 hr — 7% gone."},
        {Strings::factOsChange("14.5", "6.1 W", "14.4", "5.2 W"), "Averages 6.1 W on 14.5, and 5.2 W on 14.4"},
        {Strings::nightDeepSleep("%@"), "Asleep %@"},
    };
    // Rows are compared one by one, so each mismatch is reported separately.
    for (const auto& r : rows) EXPECT_EQ(r.got, r.expected);
    EXPECT_NE(Strings::statsPeriodSession(), "");
    // These are two separate keys that share the same English word.
    EXPECT_EQ(Strings::statsPeriodSession(), Strings::statsTabSession()); // two keys, one English word
    EXPECT_NE(Strings::detailGroupingNote().find("\u201cBy part\u201d"), std::string::npos);
    // Each of these texts must contain an em dash with a space on either side.
    for (const auto& t : {Strings::appActivityIdle(), Strings::appNowNotInSample(), Strings::appPeriodNote()})
        EXPECT_NE(t.find(" \u2014 "), std::string::npos) << t;
    EXPECT_NE(Strings::sessionCoverageNote("a", "b").find("couldn't"), std::string::npos);
}
