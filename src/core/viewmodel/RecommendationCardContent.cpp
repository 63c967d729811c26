/*
 * Turns one recommendation into card content. `make` visits the variant, and each case fills the
 * caption, title, icon, sub line, figure, buttons and footer through the helpers here, formatting
 * with the given locale. A button appears only where an `Inputs` flag says the host offers its
 * action; the quit cases always get Quit and More details. Each case starts from a default
 * `Content`, so any field it leaves unset stays empty, and the ids the buttons act on are set by
 * the matching cases.
 */
#include "core/viewmodel/RecommendationCardContent.h"

#include <type_traits>

#include "core/analysis/ChargeStory.h"
#include "core/design/ClockFormatter.h"
#include "core/design/DSPromiseLine.h"
#include "core/design/PowerFormatter.h"
#include "core/design/ShareFormatter.h"
#include "core/text/Strings.h"
#include "core/viewmodel/GapRow.h"

namespace vantorel {

namespace {

using Content = RecommendationCardContent;
using Action = Content::Action;
using Look = Content::Look;

// Formats the draw with `decimalHalf` and puts the watt symbol in the separate unit field.
Content::Value appWatts(double watts, const LocaleContext& context) {
    return {PowerFormatter::decimalHalf(watts, context), Strings::unitsWattsSymbol()};
}

// Both quit cases share this pair: a compact Quit button and an inline More details link that
// opens the detail.
std::vector<Content::Button> quitAndDetails() {
    return {{Action::quit, Strings::actionQuit(), Look::compact},
            {Action::openDetail, Strings::actionMoreDetails(), Look::inlineLink}};
}

// The single accent link used by the slept, fact and session cases, each with its own action.
Content::Button detailsLink(Action action) { return {action, Strings::actionMoreDetails(), Look::inlineAccent}; }

} // namespace

std::optional<std::string> Content::mechanismText(double watts, std::optional<double> machineWatts,
                                                  const LocaleContext& context) {
    // Returns no text without a machine figure, or when the application draws as much as or more
    // than the machine. 3 W of 10 W gives text; 10 W of 10 W, or a NaN comparison, gives none.
    if (!machineWatts || !(watts < *machineWatts)) return std::nullopt;
    return Strings::popoverHeroMechanism(PowerFormatter::wattsHalf(watts, context));
}

std::string Content::deviceSub(WirelessDevice::Kind kind) {
    // The checks run in order, so a kind that can share over Wi-Fi and is also an input device
    // gets the Wi-Fi sub line.
    if (kind.canShareOverWiFi()) return Strings::popoverDeviceSub();
    if (kind.isInputDevice()) return Strings::popoverDeviceSubInput();
    return Strings::popoverDeviceSubOther();
}

Content::SleptContent Content::sleptContent(const SessionGap& gap, std::optional<double> measured,
                                            std::optional<std::int64_t> wakeCount, const LocaleContext& context) {
    // The sub line states the whole span from start to end. The title states `GapRow::sleepShown`,
    // and both are divided by 60 before formatting.
    const std::string span = ClockFormatter::duration(gap.durationSeconds() / 60, context);
    const std::string from = ClockFormatter::time(gap.startedAt, context);
    const std::string to = ClockFormatter::time(gap.endedAt, context);
    // Empty when the wake count is unknown; `make` then leaves out the card's figure.
    const std::string wakes = wakeCount ? std::to_string(*wakeCount) : std::string();
    SleptContent c{.title = ClockFormatter::duration(GapRow::sleepShown(gap, measured) / 60, context)};
    switch (ChargeStory::of(gap)) {
    case ChargeStory::Story::gained:
        c.sub = Strings::popoverSleptSubCharging(span, from, to);
        c.value = wakes;
        c.unit = Strings::nightTileWakesUnit();
        break;
    case ChargeStory::Story::flat:
    case ChargeStory::Story::unexplained:
        c.sub = Strings::popoverSleptSubPlain(span, from, to);
        c.value = wakes;
        c.unit = Strings::nightTileWakesUnit();
        break;
    case ChargeStory::Story::drained:
        // Only a drained gap shows the charge change, as signed points with a "%" unit (80 to 72
        // passes -8), and appends the unknown-cause sentence.
        c.sub = Strings::popoverSleptSub(ShareFormatter::rate(gap.pointsPerHour(), context), span, from, to) + " " +
                Strings::popoverSleptUnknown();
        c.value = ShareFormatter::signedPoints(gap.endChargePercent - gap.startChargePercent);
        c.unit = "%";
        break;
    }
    return c;
}

std::optional<Content::Promise> Content::stretchLine(std::optional<double> tteMinutes, double low,
                                                     std::string lead) {
    // Hidden when there is no time to empty or when `DSPromiseLine` judges the gain too small. It
    // carries both the current minutes and the low stretch for the widget.
    if (!tteMinutes || !DSPromiseLine::isWorthShowing(*tteMinutes, low)) return std::nullopt;
    return Promise{std::move(lead), *tteMinutes, low, Strings::popoverHeroRangeInfo()};
}

Content Content::make(const Recommendation& recommendation, const Inputs& in, const LocaleContext& context) {
    Content c;
    std::visit(
        [&](const auto& r) {
            using T = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<T, Recommendation::QuitApp>) {
                // The only case that has both a mechanism sub line and a promise footer.
                c.card = {.label = Strings::popoverBestWin(),
                          .title = r.name,
                          .icon = DSAppIcon::bundle(r.iconPath),
                          .sub = mechanismText(r.watts, in.machineWatts, context)};
                c.value = appWatts(r.watts, context);
                c.actions = quitAndDetails();
                c.footer = stretchLine(in.tteMinutes, r.stretchLow, Strings::appNowPromiseLead());
                c.groupID = r.groupID;
            } else if constexpr (std::is_same_v<T, Recommendation::Untrusted>) {
                // An attention-toned caption with a fixed detail line and no promise footer.
                c.card = {.label = Strings::popoverUntrustedLabel(),
                          .labelTone = DSColor::attention,
                          .title = r.name,
                          .icon = DSAppIcon::bundle(r.iconPath),
                          .sub = Strings::popoverUntrustedDetail()};
                c.value = appWatts(r.watts, context);
                c.actions = quitAndDetails();
                c.groupID = r.groupID;
            } else if constexpr (std::is_same_v<T, Recommendation::SpreadOut>) {
                // No icon, figure or buttons; the footer uses the overview lead rather than the
                // application lead.
                c.card = {.label = Strings::popoverSpreadOut(),
                          .title = Strings::popoverSpreadOutTitle(PowerFormatter::wattsHalf(r.poolWatts, context),
                                                                  PowerFormatter::wattsHalf(r.machineWatts, context)),
                          .sub = Strings::popoverSpreadOutDetail()};
                c.footer = stretchLine(in.tteMinutes, r.stretchLow, Strings::overviewPromiseLead());
            } else if constexpr (std::is_same_v<T, Recommendation::UnplugDevice>) {
                const auto kind = WirelessDevice::Kind::connected(r.name);
                c.card = {.label = Strings::popoverDeviceLabel(),
                          .labelTone = DSColor::attention,
                          .title = r.name,
                          .icon = DSAppIcon::symbol(std::string(kind.symbol())),
                          .sub = deviceSub(kind)};
                // The figure is an "up to" amount built with `number`, not with a half-step
                // format. The card has no buttons.
                c.value = Value{Strings::unitsUpTo(PowerFormatter::number(r.watts, context)),
                                Strings::unitsWattsSymbol()};
            } else if constexpr (std::is_same_v<T, Recommendation::NothingToDo>) {
                // Pool watts use the half format and machine watts the whole format.
                c.card = {.label = Strings::popoverAllOptimal(),
                          .title = Strings::popoverNothingToClose(),
                          .sub = Strings::popoverNothingDetail(PowerFormatter::wattsHalf(r.poolWatts, context),
                                                               PowerFormatter::wattsWhole(r.machineWatts, context))};
            } else if constexpr (std::is_same_v<T, Recommendation::Slept>) {
                const auto slept = sleptContent(r.gap, r.measuredSleepSeconds, r.wakeCount, context);
                c.card = {.label = Strings::popoverSleptLabel(),
                          .title = slept.title,
                          .icon = DSAppIcon::symbol("moon"),
                          .sub = slept.sub};
                // `night` is set whether or not the host offers the night button.
                if (!slept.value.empty()) c.value = Value{slept.value, slept.unit};
                if (in.canOpenNight) c.actions = {detailsLink(Action::openNight)};
                c.night = r.gap;
            } else if constexpr (std::is_same_v<T, Recommendation::Fact>) {
                // The caption comes first from the fact's own label, then the host's `factLabel`,
                // then the default.
                c.card = {.label = r.fact.label.value_or(in.factLabel.value_or(Strings::factLabel())),
                          .title = r.fact.text,
                          .sub = r.fact.detail};
                if (in.canOpenFact) c.actions = {detailsLink(Action::openFact)};
                c.factDestination = r.fact.destination;
            } else {
                // Forces this last branch to be `StillMeasuring`, so a new alternative in the
                // variant fails to compile until it is handled.
                static_assert(std::is_same_v<T, Recommendation::StillMeasuring>);
                const std::string detail = in.measuringDetail.value_or(Strings::popoverMeasuringDetail());
                c.card = {.label = in.measuringLabel.value_or(Strings::popoverMeasuringLabel()),
                          .title = Strings::popoverMeasuringTitle()};
                // `sessionID` is set whenever a previous session exists, even when the host offers
                // no session button.
                if (in.previousSession) {
                    // The recap takes the sub line; the explanation moves into the title's dot.
                    c.card.sub = in.previousSession->datedRecap(in.now, context);
                    c.card.titleInfo = detail;
                    c.sessionID = in.previousSession->id;
                    if (in.canOpenSession) c.actions = {detailsLink(Action::openSession)};
                } else {
                    c.card.sub = detail;
                }
            }
        },
        recommendation.value);
    return c;
}

} // namespace vantorel
