/*
 * Tests PopoverHeaderModel's factories for battery, mains and placeholder states: the hero figure,
 * the statement and whether it needs attention, the tails shown after the hero, and the facts
 * line. Facts give way in yield order so that the line fits a width measured through a TextWidth.
 * FixedAdvance stands in for text measurement at 6 points per code point, which makes the fitting
 * widths exact.
 */
#include <gtest/gtest.h>

#include "core/design/ClockFormatter.h"
#include "core/support/LocaleContext.h"
#include "core/viewmodel/PopoverHeaderModel.h"

using namespace vantorel;

namespace {

const LocaleContext kUS{"en_US", "UTC"};
const Instant headerStart = Instant::fromMillis(1'740'787'200'000); // 2025-03-01T00:00:00Z
using Part = PopoverHeaderModel::Part;
using Fact = PopoverHeaderModel::Fact;

// Every code point is 6 points wide.
struct FixedAdvance final : TextWidth {
    double width(const std::string& text) const override {
        double n = 0;
        // Bytes of the form 10xxxxxx are UTF-8 continuation bytes, so only lead bytes are counted;
        // the two-byte "·" counts once, as 6 points.
        for (unsigned char c : text)
            if ((c & 0xC0) != 0x80) ++n;
        return n * 6;
    }
};

HeaderViewModel::OnBattery battery(std::optional<double> left, BatteryVerdict verdict) {
    // With no minutes left, the time text is an em dash; the 62% charge becomes the hero.
    return {.timeToEmpty = left ? ClockFormatter::duration(*left) : "\u2014",
            .timeToEmptyMinutes = left,
            .dischargeWatts = 9,
            .chargePercent = 62,
            .verdict = verdict};
}

ChargingState mains(double charge, std::optional<double> net = 10) {
    ChargingState s;
    s.chargePercent = charge;
    s.netWatts = net;
    s.isMeterFresh = true;
    return s;
}

} // namespace

TEST(PopoverHeaderModel, OnBatteryStatementAndTail) {
    ScopedLocale pin(kUS);
    // The long tail names the time 90 minutes after headerStart when the battery would be empty.
    const auto until = " \u00B7 until about " + *ClockFormatter::emptyBy(90, headerStart);
    const struct {
        const char* name;
        std::optional<double> left;
        BatteryVerdict verdict;
        std::string statement;
        bool attention;
        std::vector<std::vector<Part>> tails;
    } cases[] = {
        {"nothing known yet", std::nullopt, BatteryVerdict::unknown, "First number in a few seconds", false, {}},
        {"time known, verdict not", 90, BatteryVerdict::unknown, "Still measuring the power", false,
         {{{"1 hr, 30 min left", DSValueRole::answer}, {until, DSValueRole::muted}},
          {{"1 hr, 30 min left", DSValueRole::answer}}}},
        {"light", 90, BatteryVerdict::light, "Light use", false, {}},
        {"normal", 90, BatteryVerdict::normal, "Normal use", false, {}},
        {"heavy", 90, BatteryVerdict::heavy, "Heavy use", true, {}},
        {"empty-by beyond two days: the short tail only", 5000, BatteryVerdict::normal, "Normal use", false,
         {{{"83 hr, 20 min left", DSValueRole::answer}}}},
    };
    for (const auto& c : cases) {
        const auto m = PopoverHeaderModel::onBattery(battery(c.left, c.verdict), headerStart, EnergyMode::automatic);
        EXPECT_EQ(m.hero, "62") << c.name;
        EXPECT_EQ(m.heroUnit, "%") << c.name;
        EXPECT_FALSE(m.heroIsPlaceholder) << c.name;
        EXPECT_TRUE(m.heroCountsDown) << c.name;
        EXPECT_EQ(m.statement, c.statement) << c.name;
        EXPECT_EQ(m.statementNeedsAttention, c.attention) << c.name;
        // Tails are compared only when the case lists some, or when no time is known, in which
        // case there must be none; verdict cases with a known time leave the tails unchecked.
        if (!c.tails.empty() || !c.left) {
            ASSERT_EQ(m.heroTails.size(), c.tails.size()) << c.name;
            for (std::size_t i = 0; i < c.tails.size(); ++i) {
                ASSERT_EQ(m.heroTails[i].size(), c.tails[i].size()) << c.name;
                for (std::size_t j = 0; j < c.tails[i].size(); ++j) {
                    EXPECT_EQ(m.heroTails[i][j].text, c.tails[i][j].text) << c.name;
                    EXPECT_EQ(m.heroTails[i][j].role, c.tails[i][j].role) << c.name;
                }
            }
        }
    }
}

TEST(PopoverHeaderModel, SessionFactAndEnergyMode) {
    ScopedLocale pin(kUS);
    const struct {
        const char* name;
        std::optional<double> minutes;
        std::optional<double> startPercent;
        EnergyMode mode;
        std::vector<std::string> variants;
    } cases[] = {
        {"under two minutes", 1.9, 70, EnergyMode::automatic, {}},
        {"started higher", 42, 70, EnergyMode::automatic, {"On battery 42 min \u00B7 was 70%"}},
        {"started at the present charge", 42, 62, EnergyMode::automatic, {"On battery 42 min"}},
        {"start unknown", 42, std::nullopt, EnergyMode::automatic, {"On battery 42 min"}},
        {"low power first, then alone", 42, std::nullopt, EnergyMode::low,
         {"Power Saver \u00B7 On battery 42 min", "Power Saver"}},
        {"high power without a session", std::nullopt, std::nullopt, EnergyMode::high, {"Performance"}},
    };
    for (const auto& c : cases) {
        auto header = battery(90, BatteryVerdict::normal);
        header.sessionMinutes = c.minutes;
        header.sessionStartPercent = c.startPercent;
        const auto m = PopoverHeaderModel::onBattery(header, headerStart, c.mode);
        EXPECT_EQ(m.factsVariants(), c.variants) << c.name;
        // Without a width, factsLine gives the longest variant.
        EXPECT_EQ(m.factsLine(), c.variants.empty() ? std::nullopt : std::optional(c.variants.front())) << c.name;
    }
}

TEST(PopoverHeaderModel, OnMainsStatementAndTail) {
    ScopedLocale pin(kUS);
    auto withTime = [](ChargingState s) {
        s.timeToFullMinutes = 45;
        return s;
    };
    auto settling = withTime(mains(50));
    settling.isMeterFresh = false;
    auto heldByLimit = mains(80, 0);
    heldByLimit.chargeHold = ChargeHold::systemLimit;
    auto finishing = mains(99);
    finishing.isFullyCharged = false;
    auto draining = mains(60, -5);
    draining.isDeficitConfirmed = true;
    const struct {
        const char* name;
        ChargingState state;
        std::string statement;
        bool attention;
        std::vector<std::vector<Part>> tails;
    } cases[] = {
        {"settling keeps no tail", settling, "Plugged in, working out the charge", false, {}},
        {"charging", withTime(mains(50)), "Charging from the adapter", false,
         {{{"45 min to a full charge", DSValueRole::answer}}}},
        {"held without a reported hold", mains(80, 0), "Charging on hold at 80%", false, {}},
        {"held by the charge limit", heldByLimit, "Held at 80% by your charge limit", false, {}},
        {"finishing", finishing, "At 100%, still topping up the last of it", false, {}},
        {"full", mains(100), "Unplugging now is easiest on the battery", false, {}},
        {"draining", draining, "Plugged in, but the charge is falling", true, {}},
    };
    for (const auto& c : cases) {
        const auto m = PopoverHeaderModel::onAC(c.state, std::nullopt, EnergyMode::automatic);
        EXPECT_FALSE(m.heroCountsDown) << c.name;
        EXPECT_EQ(m.statement, c.statement) << c.name;
        EXPECT_EQ(m.statementNeedsAttention, c.attention) << c.name;
        EXPECT_EQ(m.heroTails, c.tails) << c.name;
    }
}

TEST(PopoverHeaderModel, FactsGiveWayInYieldOrder) {
    ScopedLocale pin(kUS);
    auto s = mains(60, -5);
    s.isDeficitConfirmed = true;
    s.adapterWatts = 60;
    s.adapterDeliveredWatts = 25;
    s.remainingWh = 40;
    const auto m = PopoverHeaderModel::onAC(s, 10, EnergyMode::high);
    // 40 Wh at 10 W gives 4 hr. The unplug-now fact gives way first, then the adapter, then the
    // delivered power; the mode stays in every variant.
    const std::vector<std::string> variants = {
        "Performance \u00B7 Adapter 60 W \u00B7 giving 25 W \u00B7 unplug now 4 hr at 10 W",
        "Performance \u00B7 Adapter 60 W \u00B7 giving 25 W",
        "Performance \u00B7 giving 25 W",
        "Performance",
    };
    EXPECT_EQ(m.factsVariants(), variants);

    const FixedAdvance advance;
    const struct {
        double width;
        std::optional<std::string> line;
    } fits[] = {
        {1000, variants[0]},
        {advance.width(variants[1]), variants[1]},
        {advance.width(variants[1]) - 1, variants[2]},
        {1, variants[3]}, // nothing fits: the shortest rather than nothing
    };
    for (const auto& f : fits) EXPECT_EQ(m.factsLine(f.width, advance), f.line) << f.width;
    EXPECT_EQ(PopoverHeaderModel::noBattery().factsLine(1000, advance), std::nullopt);

    // Not draining: no delivered power; no machine watts: no unplug-now.
    const auto calm = PopoverHeaderModel::onAC(mains(60), std::nullopt, EnergyMode::automatic);
    // A mains state that is not draining has no delivered-power fact, and without machine watts
    // there is no unplug-now fact.
    EXPECT_TRUE(calm.facts.empty());

    PopoverHeaderModel tie;
    tie.facts = {{"a", 10}, {"b", 10}, {"c", 0}};
    // Facts with equal yield values: b, the later one, gives way before a, and c with 0 stays to
    // the end.
    EXPECT_EQ(tie.factsVariants(), (std::vector<std::string>{"a \u00B7 b \u00B7 c", "a \u00B7 c", "c"}));
}

TEST(PopoverHeaderModel, Placeholders) {
    ScopedLocale pin(kUS);
    const struct {
        PopoverHeaderModel model;
        const char* statement;
    } cases[] = {
        {PopoverHeaderModel::noBattery(), "This computer has no battery"},
        {PopoverHeaderModel::noEnergyCounter(), "This computer reports no process times"},
        {PopoverHeaderModel::reading(), "First number in a few seconds"},
    };
    // Every placeholder shows a dash hero with no unit, counts down, and has no tails, no facts
    // and no attention.
    for (const auto& c : cases) {
        EXPECT_EQ(c.model.hero, "\u2014");
        EXPECT_EQ(c.model.heroUnit, std::nullopt);
        EXPECT_TRUE(c.model.heroIsPlaceholder);
        EXPECT_TRUE(c.model.heroCountsDown);
        EXPECT_TRUE(c.model.heroTails.empty());
        EXPECT_TRUE(c.model.facts.empty());
        EXPECT_FALSE(c.model.statementNeedsAttention);
        EXPECT_EQ(c.model.statement, c.statement);
    }
}
