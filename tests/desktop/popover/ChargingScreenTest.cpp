/*
 * Tests ChargingScreen, which is built from ChargingScreenModel::make at the fixed instant kNow.
 * Its inputs are a ChargingState, an optional ACPowerBreakdown and an optional session receipt.
 * The tests check which card is chosen: the culprit app when the charge falls, the session
 * receipt, battery care, or an unknown deficit. They also check the footer's text and tone and
 * whether the flow block and the groups are shown. Last, they check that setModel updates the same
 * blocks for new figures and fades the old look out when the situation changes. Actions append
 * readable strings to calls.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QVariantAnimation>

#include <memory>
#include <string>
#include <vector>

#include "core/text/Strings.h"
#include "desktop/design/DSAdapterFlowBlockView.h"
#include "desktop/design/DSAnimation.h"
#include "desktop/design/DSButton.h"
#include "desktop/design/DSLabel.h"
#include "desktop/design/DSRecCardView.h"
#include "desktop/popover/ChargingScreen.h"
#include "desktop/popover/PopoverPowerSection.h"
#include "desktop/popover/ScreenFade.h"
#include "support/QtTestApp.h"

using namespace vantorel;

namespace {

// A fixed instant keeps any time-based choice in the model repeatable.
const Instant kNow = *Instant::parseIdentifier("2025-03-12T15:00:00Z");

ACPowerBreakdown::Row row(const char* name, double watts) {
    ACPowerBreakdown::Row r;
    r.id = name;
    r.name = name;
    r.watts = watts;
    r.isRunning = true;
    return r;
}

// The baseline is the machine's draw minus every row. For example, power(40, 30, {7, 1}) leaves 32
// W of baseline.
ACPowerBreakdown power(double machine, double adapter, std::vector<ACPowerBreakdown::Row> rows) {
    ACPowerBreakdown p;
    p.machineWatts = machine;
    p.adapterWatts = adapter;
    p.rows = std::move(rows);
    p.baselineWatts = machine;
    for (const auto& r : p.rows) p.baselineWatts -= r.watts;
    p.measuredSeconds = 120;
    return p;
}

// Each state has a fresh meter, 60 % charge and a 65 W adapter rating. A negative net means the
// battery loses charge on the cable: -10 reads as "10 W short".
ChargingState state(double net, std::optional<double> delivered = 30) {
    ChargingState s;
    s.isMeterFresh = true;
    s.chargePercent = 60;
    s.netWatts = net;
    s.adapterWatts = 65;
    s.adapterDeliveredWatts = delivered;
    return s;
}

ChargingScreenModel model(ChargingState s, std::optional<ACPowerBreakdown> p = {},
                          std::optional<SessionSummary> receipt = {}) {
    return ChargingScreenModel::make({.state = std::move(s), .power = std::move(p), .receipt = std::move(receipt),
                                      .now = kNow});
}

std::vector<std::string> titles(QWidget* w) {
    std::vector<std::string> out;
    for (auto* b : w->findChildren<DSButton*>()) out.push_back(b->text().toStdString());
    return out;
}

class ChargingScreenView : public ::testing::Test {
protected:
    void SetUp() override { vantorel::testing::ensureApp(); }

    // The callbacks capture this and write to calls. A session opened without an id logs "-".
    ChargingScreen::Actions actions() {
        return {.quit = [this](const ACPowerBreakdown::Row& r) { calls.push_back("quit " + r.id); },
                .openDetail = [this](const std::string& id) { calls.push_back("detail " + id); },
                .openStats = [this] { calls.push_back("stats"); },
                .openMethodology = [this](MethodologyTopic) { calls.push_back("methodology"); },
                .openBatteryStats = [this] { calls.push_back("battery"); },
                .openBatterySettings = [this] { calls.push_back("battery settings"); },
                .openSessions = [this](const std::optional<std::string>& id) {
                    calls.push_back("sessions " + id.value_or("-"));
                }};
    }
    std::vector<std::string> calls;
};

} // namespace

// The adapter delivers 30 W against a 40 W machine draw. Blender, the largest row at 7 W, becomes
// the culprit, and clicking its buttons in child order logs quit and then detail. In the deficit,
// the apps group is forced open and cannot collapse.
TEST_F(ChargingScreenView, TheCulpritCardQuitsOrOpensTheAppThatTakesMoreThanTheAdapterBrings) {
    ChargingScreen screen(model(state(-10), power(40, 30, {row("Blender", 7), row("Code", 1)})), actions());
    ASSERT_NE(screen.card(), nullptr);
    EXPECT_EQ(screen.card()->card().title, "Blender");
    EXPECT_EQ(titles(screen.card()), (std::vector<std::string>{Strings::actionQuit(), Strings::actionMoreDetails()}));
    for (auto* b : screen.card()->findChildren<DSButton*>()) b->click();
    EXPECT_EQ(calls, (std::vector<std::string>{"quit Blender", "detail Blender"}));

    EXPECT_EQ(screen.footerLead()->text().toStdString(), "10 W short");
    EXPECT_EQ(screen.footerLead()->tone(), DSColor::attention);
    ASSERT_NE(screen.flow(), nullptr);
    EXPECT_TRUE(screen.flow()->block().isDeficit());
    ASSERT_NE(screen.groups(), nullptr);
    EXPECT_TRUE(screen.groups()->inputs().appsExpanded);
    EXPECT_FALSE(screen.groups()->inputs().appsCanCollapse);

    calls.clear();
    screen.allStats()->click();
    EXPECT_EQ(calls, (std::vector<std::string>{"stats"}));
}

TEST_F(ChargingScreenView, ACardWhoseTextWrapsAtTheBodysWidthGetsAllOfItsHeight) {
    // There is no delivered figure and no breakdown, so the card's text comes from the state
    // alone.
    ChargingScreen screen(model(state(-8, std::nullopt)), actions());
    screen.resize(320, screen.heightForWidth(320));
    screen.show();
    QApplication::processEvents();
    // The card is narrower than the screen, so its text wraps. The layout must give it the height
    // that heightForWidth asks for at that width.
    ASSERT_LT(screen.card()->width(), 320);
    EXPECT_EQ(screen.card()->height(), screen.card()->heightForWidth(screen.card()->width()));
}

// A rising charge with a receipt shows the receipt card. Its only link opens the sessions page at
// that session's id. Without a breakdown there is no flow and no groups, and the footer is empty
// in the tertiary tone.
TEST_F(ChargingScreenView, TheReceiptAndCareCardsLeadToTheirPages) {
    SessionSummary s;
    s.id = "2025-03-11T08:00:00Z";
    s.startedAt = *Instant::parseIdentifier(s.id.c_str());
    s.endedAt = s.startedAt.addingSeconds(3600);
    ChargingScreen receipt(model(state(20), std::nullopt, s), actions());
    ASSERT_EQ(titles(receipt.card()), (std::vector<std::string>{Strings::actionMoreDetails()}));
    receipt.card()->findChild<DSButton*>()->click();
    EXPECT_EQ(calls, (std::vector<std::string>{"sessions 2025-03-11T08:00:00Z"}));
    EXPECT_EQ(receipt.flow(), nullptr);
    EXPECT_EQ(receipt.groups(), nullptr);
    EXPECT_EQ(receipt.footerLead()->text(), QString());
    EXPECT_EQ(receipt.footerLead()->tone(), DSColor::textTertiary);

    calls.clear();
    // At a near-zero net and 80 % charge with a health reading, the care card titles itself with
    // the capacity. Its links open the battery page and then the battery settings.
    auto held = state(0.1);
    held.chargePercent = 80;
    auto m = ChargingScreenModel::make({.state = held, .health = BatteryHealth{.maxCapacityPercent = 91}, .now = kNow});
    ChargingScreen care(m, actions());
    EXPECT_EQ(care.card()->card().title, "91% of original capacity");
    for (auto* b : care.card()->findChildren<DSButton*>()) b->click();
    EXPECT_EQ(calls, (std::vector<std::string>{"battery", "battery settings"}));
}

// Same situation, new figures: the flow and the groups stay the same objects, the flow shows 24 W,
// and no ScreenFade child appears.
TEST_F(ChargingScreenView, ANewModelUpdatesInPlaceAndANewSituationFadesTheOldLookOut) {
    ChargingScreen screen(model(state(20), power(22, 45, {row("Firefox", 6), row("Code", 3)})), actions());
    screen.resize(320, screen.sizeHint().height());
    screen.show();
    QApplication::processEvents();
    auto* section = screen.groups();
    auto* flow = screen.flow();
    ASSERT_NE(section, nullptr);

    // The same situation with new figures keeps the blocks (and what the
    // section has open) and draws no fade.
    screen.setModel(model(state(20), power(24, 45, {row("Firefox", 8), row("Code", 3)})));
    EXPECT_EQ(screen.groups(), section);
    EXPECT_EQ(screen.flow(), flow);
    EXPECT_DOUBLE_EQ(screen.flow()->block().machineWatts, 24);
    EXPECT_EQ(screen.findChild<ScreenFade*>(), nullptr);

    // The charge starts to fall on the cable: a new kind, so the old look fades out.
    screen.setModel(model(state(-10), power(40, 30, {row("Firefox", 8), row("Code", 3)})));
    auto* fade = screen.findChild<ScreenFade*>();
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->motion()->duration(), DSAnimation::durationMs(DSMotion::content));
    EXPECT_EQ(screen.card()->card().title, "Firefox");

    // The live sample goes stale: no flow and no groups.
    screen.setModel(model(state(-10)));
    EXPECT_EQ(screen.flow(), nullptr);
    EXPECT_EQ(screen.groups(), nullptr);
    EXPECT_EQ(screen.card()->card().title, Strings::chargingDeficitUnknownTitle());
    // Objects queued with deleteLater are deleted here, while the application is still running.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
