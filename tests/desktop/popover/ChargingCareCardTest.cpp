/*
 * Checks the links ChargingCareCard::make puts on a care card. The model decides which links are
 * wanted: opensBatteryStats gives a "more details" link in the inline-accent style, and
 * opensBatterySettings adds a battery-settings link in the inline-link style. A link appears only
 * when its callback is also set in Actions. Each click reaches its callback, and a default model
 * yields a card with no links at all.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/text/Strings.h"
#include "desktop/design/DSButton.h"
#include "desktop/design/DSRecCardView.h"
#include "desktop/popover/ChargingCareCard.h"
#include "support/QtTestApp.h"

using namespace vantorel;

namespace {

// findChildren returns the buttons in child order, which the indexes below rely on: the details
// link first, then settings.
QList<DSButton*> buttons(QWidget* w) { return w->findChildren<DSButton*>(); }

ChargingCareCardModel care(bool settings) {
    ChargingCareCardModel m;
    m.card = {.label = "Battery care", .title = "88% of original capacity"};
    m.opensBatteryStats = true;
    m.opensBatterySettings = settings;
    return m;
}

} // namespace

TEST(ChargingCareCardView, ItsLinksOpenTheBatteryPageAndWhileHeldTheBatterySettings) {
    vantorel::testing::ensureApp();
    std::vector<std::string> calls;
    ChargingCareCard::Actions actions{.openBatteryStats = [&] { calls.push_back("stats"); },
                                      .openBatterySettings = [&] { calls.push_back("settings"); }};

    std::unique_ptr<DSRecCardView> held(ChargingCareCard::make(care(true), actions));
    auto links = buttons(held.get());
    ASSERT_EQ(links.size(), 2);
    EXPECT_EQ(links[0]->text().toStdString(), Strings::actionMoreDetails());
    EXPECT_EQ(links[0]->buttonStyle(), DSButtonStyle::dsInlineAccent());
    EXPECT_EQ(links[1]->text().toStdString(), Strings::actionBatterySettings());
    EXPECT_EQ(links[1]->buttonStyle(), DSButtonStyle::dsInlineLink());
    links[1]->click();
    links[0]->click();
    EXPECT_EQ(calls, (std::vector<std::string>{"settings", "stats"}));
    EXPECT_EQ(held->card().title, "88% of original capacity");

    // With opensBatterySettings false, only the details link is built.
    std::unique_ptr<DSRecCardView> charging(ChargingCareCard::make(care(false), actions));
    EXPECT_EQ(buttons(charging.get()).size(), 1);
    // A desktop without power settings to open gets no dead link.
    std::unique_ptr<DSRecCardView> nowhere(ChargingCareCard::make(care(true), {.openBatteryStats = [] {}}));
    EXPECT_EQ(buttons(nowhere.get()).size(), 1);
    // A default model asks for neither link.
    std::unique_ptr<DSRecCardView> idle(ChargingCareCard::make(ChargingCareCardModel{}, actions));
    EXPECT_TRUE(buttons(idle.get()).empty());
}
