/*
 * Checks that a recommendation card wires each of its link buttons to the host's matching action
 * with the right payload, and that a card built without any host actions shows no links. Every
 * action records a short string, the buttons are clicked in order, and the recorded list is
 * compared with what each recommendation kind should produce.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include "core/text/Strings.h"
#include "desktop/design/DSButton.h"
#include "desktop/design/DSInfoDot.h"
#include "desktop/design/DSInlineLink.h"
#include "desktop/design/DSRecCardView.h"
#include "desktop/popover/RecommendationCard.h"
#include "support/QtTestApp.h"

using namespace vantorel;

namespace {

const Instant kStart = Instant::fromMillis(1'740'787'200'000);

// An eight-hour gap from kStart, 80 to 78 percent; onOpenNight compares its argument with a fresh
// night(), so "night" shows that the gap passed through unchanged.
SessionGap night() {
    return {.startedAt = kStart, .endedAt = Instant::fromMillis(kStart.millis() + 8 * 3'600'000LL),
            .startChargePercent = 80, .endChargePercent = 78};
}

} // namespace

TEST(RecommendationCardView, EachLinkCallsItsActionWithThePayload) {
    vantorel::testing::ensureApp();
    std::vector<std::string> calls;
    // Each action appends its own name and payload to calls, so one list captures both which
    // action ran and in what order.
    RecommendationCard::Actions all{
        .onQuit = [&](const std::string& id) { calls.push_back("quit " + id); },
        .onOpenDetail = [&](const std::string& id) { calls.push_back("detail " + id); },
        .onOpenMethodology = [&] { calls.push_back("methodology"); },
        .onOpenSession = [&](const std::string& id) { calls.push_back("session " + id); },
        .onOpenNight = [&](const SessionGap& g) { calls.push_back(g == night() ? "night" : "other night"); },
        .onOpenFact = [&](const PopoverFact::Destination& d) {
            calls.push_back(d == PopoverFact::Destination::battery() ? "fact battery" : "fact elsewhere");
        }};
    // The session before kStart, two hours long (7,200,000 ms); the still-measuring card's only
    // link opens it, giving "session s-1".
    SessionSummary previous;
    previous.id = "s-1";
    previous.startedAt = Instant::fromMillis(kStart.millis() - 7'200'000);
    previous.endedAt = kStart;
    const struct {
        const char* name;
        Recommendation r;
        std::vector<std::string> calls; // one per button, in order
    } cases[] = {
        {"quit", {Recommendation::QuitApp{.groupID = "g1", .name = "Editor", .watts = 2}}, {"quit g1", "detail g1"}},
        {"untrusted", {Recommendation::Untrusted{.groupID = "g2", .watts = 2}}, {"quit g2", "detail g2"}},
        {"slept", {Recommendation::Slept{.gap = night()}}, {"night"}},
        {"fact", {Recommendation::Fact{{.text = "t",
                               .destination = PopoverFact::Destination::battery(),
                               .detail = std::nullopt,
                               .label = std::nullopt}}},
         {"fact battery"}},
        {"measuring", {Recommendation::StillMeasuring{}}, {"session s-1"}},
        {"nothing", {Recommendation::NothingToDo{.poolWatts = 1, .machineWatts = 5}}, {}},
    };
    // A fresh card per case, with calls emptied first, so no case sees another's recordings.
    for (const auto& c : cases) {
        calls.clear();
        RecommendationCard card(c.r, {.previousSession = previous, .now = kStart}, all);
        for (auto* b : card.buttons()) qobject_cast<DSButton*>(b)->click();
        EXPECT_EQ(calls, c.calls) << c.name;
    }

    // Without the host's actions the links are gone; the title's dot does nothing.
    RecommendationCard bare({Recommendation::StillMeasuring{}}, {.previousSession = previous, .now = kStart}, {});
    EXPECT_TRUE(bare.buttons().empty());
    ASSERT_NE(bare.card()->infoDot(), nullptr);
    // A point inside the dot; the release goes to the dot at that spot, as a click there would.
    const QPointF at(3, 3);
    QMouseEvent release(QEvent::MouseButtonRelease, at, bare.card()->infoDot()->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(bare.card()->infoDot(), &release); // an empty action would throw
}
