/*
 * Checks the Strings accessors and the TextCatalog behind them. It covers the keys and member
 * names of the English catalog, validation of every English text, plural selection, and number
 * formatting per locale. It also checks how installed translation tables fall back to English
 * where a text does not fit, how the language is chosen from environment variables, and concurrent
 * reads. ScopedLocale pins the locale for a block, and TestTable installs a table for the made-up
 * language xx and removes it when it goes out of scope.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/support/LocaleContext.h"
#include "core/text/CatalogData.h"
#include "core/text/CatalogFormat.h"
#include "core/text/Strings.h"
#include "core/text/TextCatalog.h"
#include "core/text/ExpectedMembers.h"

using namespace vantorel;
using ::testing::HasSubstr;

namespace {

// Fixed locales keep number formatting and plural rules independent of the machine running the
// tests.
const LocaleContext kUS{"en_US", "America/New_York"};
const LocaleContext kDE{"de_DE", "Europe/Berlin"};

// Turns a snake_case key into the camelCase member name: each underscore is dropped and the next
// character is upper-cased. For example, stats_total_spent_unit becomes statsTotalSpentUnit. A
// digit passes through toupper unchanged, so method_limit_1 becomes methodLimit1.
std::string camel(const std::string& key) {
    std::string out;
    bool upper = false;
    for (char c : key) {
        if (c == '_') {
            upper = true;
        } else {
            out += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
            upper = false;
        }
    }
    return out;
}

// A made-up language, so these tests do not depend on the shipped tables.
const LocaleContext kXX{"xx_XX", "UTC"};

// A scope guard: the constructor installs the table, and the destructor uninstalls language xx
// whatever the table's own language is, so each use sets t.language to xx.
class TestTable {
public:
    explicit TestTable(TranslationTable t) { TextCatalog::install(t); }
    ~TestTable() { TextCatalog::uninstall("xx"); }
};

} // namespace

TEST(Strings, EveryMemberExistsUnderItsKey) {
    const auto entries = TextCatalog::entries();
    // The catalog, the expected-members list and the set of keys built below must all hold 521
    // entries, which also shows that no key repeats.
    EXPECT_EQ(entries.size(), 521u);
    EXPECT_EQ(std::size(test::kExpectedMembers), 521u);
    std::set<std::string> keys;
    for (const auto& expected : test::kExpectedMembers) {
        const auto index = TextCatalog::indexOf(expected.key);
        ASSERT_TRUE(index) << expected.key;
        // Each key resolves to an entry whose member name matches the expected one, and that name
        // must also equal camel of the key.
        EXPECT_EQ(entries[*index].member, expected.member);
        EXPECT_EQ(camel(expected.key), expected.member);
        keys.insert(expected.key);
    }
    EXPECT_EQ(keys.size(), 521u);
    EXPECT_EQ(camel("method_limit_1"), "methodLimit1");
    EXPECT_FALSE(TextCatalog::indexOf("no_such_key"));
}

TEST(Strings, EveryEnglishTextPassesTheValidator) {
    int plurals = 0, reals = 0, fourTexts = 0;
    for (const auto& e : TextCatalog::entries()) {
        // Each English text must validate against its own declared kinds, and a plural entry also
        // needs valid one and other variants.
        EXPECT_TRUE(CatalogFormat::validate(e.text, e.kinds(), e.plural)) << e.key << ": " << e.text;
        if (e.plural) {
            ++plurals;
            EXPECT_TRUE(CatalogFormat::validateVariant(e.pluralOne)) << e.key;
            EXPECT_TRUE(CatalogFormat::validateVariant(e.pluralOther)) << e.key;
        }
        // Adding a bool counts one for each Real argument.
        for (auto k : e.kinds()) reals += k == ArgKind::Real;
        if (e.argCount == 4) ++fourTexts;
        EXPECT_EQ(e.text.find("Plural format key"), std::string_view::npos) << e.key;
    }
    // These are fixed counts over the whole catalog, so adding or removing a plural, real or
    // four-argument text means updating them.
    EXPECT_EQ(plurals, 8);
    EXPECT_EQ(reals, 1);
    EXPECT_EQ(fourTexts, 5);
}

TEST(Strings, PluralTextsPickTheEnglishVariant) {
    // Pinned to US English, so the one/other choice follows English rules.
    ScopedLocale pin(kUS);
    struct Case {
        std::string one, two;
        std::string expectOne, expectTwo;
    };
    // Each row builds its two strings under the pinned locale and expects the one variant for a
    // count of 1 and the other variant for 2.
    const Case cases[] = {
        {Strings::chargingCareCycles(1), Strings::chargingCareCycles(2), "1 cycle", "2 cycles"},
        {Strings::detailProcessCount(1), Strings::detailProcessCount(2), "1 process", "2 processes"},
        {Strings::nightCauseCount(1), Strings::nightCauseCount(2), "1 time", "2 times"},
        {Strings::noticeReviewDetail(1), Strings::noticeReviewDetail(2),
         "That's 1 quit, and every one of them was measured. If Vantorel turned out useful — would you tell someone?",
         "That's 2 quits, and every one of them was measured. If Vantorel turned out useful — would you tell someone?"},
        {Strings::notifyNightTitle(1), Strings::notifyNightTitle(2), "Your laptop woke once overnight",
         "Your laptop woke 2 times overnight"},
        {Strings::statsHistoryNoteComposition(1), Strings::statsHistoryNoteComposition(2),
         "The period breakdown uses the five top apps of each session; 1 session is left out of the totals.",
         "The period breakdown uses the five top apps of each session; 2 sessions are left out of the totals."},
        {Strings::statsTotalOnBatteryDetail(1), Strings::statsTotalOnBatteryDetail(2), "in 1 session",
         "in 2 sessions"},
        {Strings::statsTotalSpentUnit(1), Strings::statsTotalSpentUnit(2), "full charge", "full charges"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.one, c.expectOne);
        EXPECT_EQ(c.two, c.expectTwo);
    }
    // In English, zero takes the other variant.
    EXPECT_EQ(Strings::chargingCareCycles(0), "0 cycles");
}

TEST(Strings, FormatsTheCatalogsSpecifiersInBothLocales) {
    struct Case {
        const char* what;
        std::string us, de;
    };
    std::vector<Case> got;
    // The same calls run once per locale: the first pass fills us, and the second fills de at the
    // same index. The values list must therefore keep the same order in both passes.
    for (const auto& ctx : {kUS, kDE}) {
        ScopedLocale pin(ctx);
        // A NaN charging power prints a dash in place of a number, and chartLegendAverage receives
        // a literal %@ as its argument.
        const std::vector<std::string> values = {
            Strings::statsBatteryAgingDrop(14, 98, 91),
            Strings::statsBatteryYearsMonths(2, 7),
            Strings::statsBatteryStandingAbove(12345),
            Strings::headerOnAcChargingPower(12.34),
            Strings::headerOnAcChargingPower(std::numeric_limits<double>::quiet_NaN()),
            Strings::unitsPercentGap(),
            Strings::chartLegendAverage("%@"),
            Strings::unitsPointsPerHour(),
        };
        if (got.empty())
            for (const auto& v : values) got.push_back({"", v, ""});
        else
            for (std::size_t i = 0; i < values.size(); ++i) got[i].de = values[i];
    }
    EXPECT_EQ(got[0].us,
              "Over 14 months of measurement — from 98% down to 91% of capacity: normal for a laptop battery.");
    EXPECT_EQ(got[1].us, "2 y 7 mo");
    EXPECT_EQ(got[2].us, "Above ordinary for 12345 cycles");
    // The German forms put a no-break space between the number and the percent sign.
    EXPECT_EQ(got[0].de, "Über 14 Monate Messung — von 98\u00a0% auf 91\u00a0% der Kapazität: normal für eine Laptop-Batterie.");
    EXPECT_EQ(got[1].de, "2 J. 7 Mon.");
    // 12345 appears without a thousands separator in either locale.
    EXPECT_EQ(got[2].de, "Über dem Üblichen für 12345 Zyklen"); // no grouping in any locale
    EXPECT_EQ(got[3].us, "Charging power: 12.3 W");
    // %.1f follows the locale's decimal separator, so 12.34 gives 12.3 in US English and 12,3 in
    // German.
    EXPECT_EQ(got[3].de, "Ladeleistung: 12,3 W");
    EXPECT_EQ(got[4].us, "Charging power: — W");
    EXPECT_EQ(got[4].de, "Ladeleistung: — W");
    // unitsPercentGap is what goes between a number and %: empty in English, and a no-break space
    // in German.
    EXPECT_EQ(got[5].us, "");               // English: 12%
    EXPECT_EQ(got[5].de, "\u00a0");         // German: 12 %
    EXPECT_EQ(got[7].de, "% pro Stunde");
    // An argument passed as %@ is inserted as text and not formatted again, so the placeholder
    // survives for a later fill.
    EXPECT_EQ(got[6].us, "avg %@"); // a template filled in later keeps its placeholder
    EXPECT_EQ(got[7].us, "% an hour");
}

TEST(Strings, ATableReplacesEnglishOnlyWhereItFits) {
    // A table for xx mixing texts that fit with ones that don't; each misfit must fall back to the
    // English text of its key.
    TranslationTable t;
    t.language = "xx";
    t.texts = {
        {"action_cancel", "Xancel"},
        {"stats_battery_years_months", "%2$d mo %1$d y"},           // reordered: fine
        {"stats_battery_aging_drop", "%1$@ %2$d %3$d"},            // text for an integer
        {"stats_battery_aging_flat", "%d %d"},                     // one argument too many
        {"stats_battery_aging_scale", "scale %s"},                 // printf specifier
        {"stats_battery_value_cycles", "%1$@"},                    // drops an argument
        {"units_percent_gap", " "},
        {"charging_care_cycles", "%#@count@"},                     // no variants given
        {"detail_process_count", "%#@count@ Xs"},
        {"night_cause_count", "%#@count@"},
        {"no_such_key", "nothing"},
    };
    // Plural variants are given per key and category. charging_care_cycles has none, and
    // night_cause_count's other variant uses %@ for what is an integer count.
    t.plurals = {
        {"detail_process_count", {{"one", "%d X"}, {"other", "%d Xes"}}},
        {"night_cause_count", {{"one", "%d time"}, {"other", "%@ times"}}}, // a variant with a text specifier
    };
    TestTable table(t);
    ScopedLocale pin(kXX);
    EXPECT_EQ(Strings::actionCancel(), "Xancel");
    // A key the table does not list keeps its English text.
    EXPECT_EQ(Strings::actionQuit(), "Quit"); // absent: English
    // The reordered numbered format validates and is used, so argument 2, here 7, comes first.
    EXPECT_EQ(Strings::statsBatteryYearsMonths(2, 7), "7 mo 2 y");
    // Using %1$@ for an integer fails validation, so the English text is kept; the next three
    // checks fall back in the same way.
    EXPECT_EQ(Strings::statsBatteryAgingDrop(14, 98, 91),
              "Over 14 months of measurement — from 98% down to 91% of capacity: normal for a laptop battery.");
    EXPECT_EQ(Strings::statsBatteryAgingFlat(3),
              "Over 3 months of measurement capacity is holding: normal for a laptop battery.");
    EXPECT_EQ(Strings::statsBatteryAgingScale(80), "scale 80–100% · below this a battery counts as worn out");
    EXPECT_EQ(Strings::statsBatteryValueCycles("12", "1000"), "12 of 1000 cycles");
    EXPECT_EQ(Strings::unitsPercentGap(), " ");
    // With no variants for charging_care_cycles, the English text and its English variants are
    // used, not the raw %#@count@.
    EXPECT_EQ(Strings::chargingCareCycles(2), "2 cycles"); // compiled English variants, not the raw format
    // A language without plural rules of its own has only "other".
    EXPECT_EQ(Strings::detailProcessCount(1), "1 Xes Xs");
    EXPECT_EQ(Strings::detailProcessCount(3), "3 Xes Xs");
    // The other variant uses %@ for an integer count, so this key falls back to English.
    EXPECT_EQ(Strings::nightCauseCount(2), "2 times");
}

TEST(Strings, PercentGapIsEmptyEvenWhenATableLacksIt) {
    TranslationTable t;
    t.language = "xx";
    t.texts = {{"action_cancel", "Xancel"}};
    TestTable table(t);
    ScopedLocale pin(kXX);
    // A table that lacks units_percent_gap leaves the English value, which is empty, and an empty
    // string is what comes back.
    EXPECT_EQ(Strings::unitsPercentGap(), "");
    EXPECT_EQ(Strings::unitsPercentGap().size(), 0u);
}

TEST(Strings, MethodologyTextsKeepTheirParagraphsAndPercentSigns) {
    ScopedLocale pin(kUS);
    // Percent signs in these long texts come out single, neither doubled nor consumed as
    // specifiers.
    EXPECT_THAT(Strings::methodChangesBody(), HasSubstr("between 18% and 65% from window"));
    EXPECT_THAT(Strings::methodDelayBody(), HasSubstr("especially at 100% —"));
    const auto impact = Strings::methodImpactBody();
    // Four newlines means the two blank-line paragraph breaks checked below and no others.
    EXPECT_EQ(std::count(impact.begin(), impact.end(), '\n'), 4);
    EXPECT_THAT(impact, HasSubstr("time, not a physical quantity: 100% means one core kept busy"));
    EXPECT_THAT(impact, HasSubstr(" at all.\n\nWe print watts."));
    EXPECT_THAT(impact, HasSubstr("rather than \"40%\".\n\nOne objection"));
    EXPECT_THAT(impact, HasSubstr("`powercap`"));
    // Straight double quotes pass through unescaped, both at the start of a body and inside a
    // title.
    EXPECT_EQ(Strings::methodSystemBody().front(), '"');
    EXPECT_EQ(Strings::methodSystemTitle(), "What \"Screen and system\" is");
    EXPECT_FALSE(Strings::methodSentBody().empty());
}

TEST(Strings, LanguageComesFromTheEnvironmentAsGettextReadsIt) {
    TranslationTable t;
    t.language = "xx";
    // An xx table is installed so the cases can tell a language that has a table from one that has
    // none.
    TestTable table(t);
    struct Case {
        const char *language, *lcAll, *lcMessages, *lang;
        std::string expected;
    };
    // Each case sets LANGUAGE, LC_ALL, LC_MESSAGES and LANG, where nullptr means unset. LC_ALL
    // beats LC_MESSAGES, which beats LANG, and the winning language is returned as found. LANGUAGE
    // is a colon-separated list that is tried in order and skips entries without a table; xx_YY
    // matches the xx table by its language part. LANGUAGE counts only when the locale from the
    // other variables is not C, POSIX, empty or unset, and those cases give en.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, "de_DE.UTF-8", "de"},
        {nullptr, nullptr, "fr_FR.UTF-8", "de_DE.UTF-8", "fr"},
        {nullptr, "en_GB.UTF-8", "fr_FR.UTF-8", "de_DE.UTF-8", "en"},
        {"xx:en", nullptr, nullptr, "en_US.UTF-8", "xx"},
        {"zz:en", nullptr, nullptr, "de_DE.UTF-8", "en"},     // no zz table: next in the list
        {"zz:xx_YY", nullptr, nullptr, "de_DE.UTF-8", "xx"},
        {"xx", nullptr, nullptr, "C", "en"},                  // LANGUAGE is ignored in the C locale
        {"xx", nullptr, nullptr, nullptr, "en"},
        {"", "", "", "", "en"},
        {nullptr, nullptr, nullptr, "POSIX", "en"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextCatalog::languageFromEnvironment(c.language, c.lcAll, c.lcMessages, c.lang), c.expected)
            << (c.language ? c.language : "-") << " " << (c.lang ? c.lang : "-");
    // languageOfLocale keeps only the language part, cutting at the region after - or _ and at a
    // modifier after @.
    EXPECT_EQ(TextCatalog::languageOfLocale("pt-BR"), "pt");
    EXPECT_EQ(TextCatalog::languageOfLocale("de_DE@euro"), "de");
}

TEST(Strings, PlainTextsKeepTheirFirstValueAndFormatTextsFollowTheLocale) {
    // The user's language is read once; the environment changing later
    // does not reach a plain text already read.
    const auto before = Strings::actionCancel();
    // The current LANGUAGE is saved here and restored below, so later tests see the same
    // environment.
    const char* oldLanguage = std::getenv("LANGUAGE");
    const std::optional<std::string> saved = oldLanguage ? std::optional<std::string>(oldLanguage) : std::nullopt;
    ::setenv("LANGUAGE", before == "Cancel" ? "de" : "en", 1);
    // Even with LANGUAGE switched to the other language, the plain text keeps the value first
    // read, because the language is read only once.
    EXPECT_EQ(Strings::actionCancel(), before);
    if (saved) ::setenv("LANGUAGE", saved->c_str(), 1);
    else ::unsetenv("LANGUAGE");

    // A format text takes the locale of the moment it is called.
    {
        ScopedLocale pin(kUS);
        // Under %.1f, 1.25 comes out as 1.2, and the decimal separator follows the locale pinned
        // in each block.
        EXPECT_THAT(Strings::headerOnAcChargingPower(1.25), HasSubstr("1.2 W"));
    }
    {
        ScopedLocale pin(kDE);
        EXPECT_THAT(Strings::headerOnAcChargingPower(1.25), HasSubstr("1,2 W"));
    }
}

TEST(Strings, ReadFromManyThreadsAtOnce) {
    // Eight threads each build the same 200 combined strings, and the last pass, at n = 199, is
    // kept. The results must match across threads, so shared catalog state has to give the same
    // text to concurrent callers.
    ScopedLocale pin(kUS);
    std::vector<std::thread> threads;
    std::vector<std::string> results(8);
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([i, &results] {
            std::string s;
            for (int n = 0; n < 200; ++n)
                s = Strings::statsBatteryAging() + "|" + Strings::statsBatteryAgingDrop(n, 98, 91) + "|" +
                    Strings::chargingCareCycles(n) + "|" + Strings::headerOnAcChargingPower(n * 0.5);
            // Each thread writes only its own slot, so results needs no lock.
            results[static_cast<std::size_t>(i)] = s;
        });
    for (auto& t : threads) t.join();
    for (const auto& r : results) EXPECT_EQ(r, results[0]);
}

TEST(Strings, ShippedTablesFitTheirEnglishTexts) {
    // Every key in each shipped table must exist in the English catalog and validate against that
    // entry's kinds. A plural key also needs a variant set that includes other, and each variant
    // must pass validateVariant.
    for (const auto& table : compiledTranslationTables()) {
        for (const auto& [key, text] : table.texts) {
            const auto index = TextCatalog::indexOf(key);
            ASSERT_TRUE(index) << table.language << " " << key;
            const auto& e = TextCatalog::entries()[*index];
            EXPECT_TRUE(CatalogFormat::validate(text, e.kinds(), e.plural)) << table.language << " " << key;
            if (e.plural) {
                ASSERT_TRUE(table.plurals.contains(key)) << key;
                EXPECT_TRUE(table.plurals.at(key).contains("other")) << key;
                for (const auto& [category, variant] : table.plurals.at(key))
                    EXPECT_TRUE(CatalogFormat::validateVariant(variant)) << key << " " << category;
            }
        }
    }
}

TEST(Strings, GermanPluralsFollowGermanRules) {
    // German plural rules give one for a count of 1 and other for 0 and 2.
    ScopedLocale pin(LocaleContext{"de_DE", "Europe/Berlin"});
    EXPECT_EQ(Strings::chargingCareCycles(1), "1 Zyklus");
    EXPECT_EQ(Strings::chargingCareCycles(2), "2 Zyklen");
    EXPECT_EQ(Strings::chargingCareCycles(0), "0 Zyklen");
    EXPECT_EQ(Strings::notifyNightTitle(1), "Dein Laptop ist heute Nacht einmal aufgewacht");
    EXPECT_EQ(Strings::notifyNightTitle(3), "Dein Laptop ist heute Nacht 3-mal aufgewacht");
    EXPECT_EQ(Strings::statsTotalSpentUnit(3), "volle Ladungen");
    EXPECT_EQ(Strings::statsSessionYesterday(), "Gestern");
    EXPECT_EQ(Strings::actionQuit(), "Beenden");
    // German text again uses a no-break space before the percent sign.
    EXPECT_NE(Strings::methodChangesBody().find("zwischen 18\u00a0% und 65\u00a0%"), std::string::npos);
}
