#include "desktop/popover/MainScreen.h"

#include <QPainter>
#include <QVBoxLayout>

#include "core/pipeline/LiveSampleService.h"
#include "core/settings/AppSettings.h"
#include "core/settings/AnnouncementService.h"
#include "core/viewmodel/ContentViewModel.h"
#include "core/viewmodel/PopoverNavigation.h"
#include "core/viewmodel/PopoverNotice.h"
#include "desktop/design/DSColorResolver.h"
#include "desktop/popover/BatteryScreen.h"
#include "desktop/popover/PopoverHeader.h"
#include "desktop/popover/PopoverNoticeView.h"

namespace vantorel {

namespace {
using Kind = PopoverScreenChoice::Kind;

// The hairline under the header.
class Rule final : public QWidget {
public:
    Rule() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), DSColorResolver::color(DSColor::separator, palette()));
    }
};
// What the battery screen shows, read from the model as it stands.
BatteryScreen::Inputs batteryInputs(ContentViewModel& model, LiveSampleService* liveSample) {
    const HeaderViewModel header = model.header().get();
    const Instant now = model.now().get();
    BatteryScreen::Inputs in;
    if (const auto* onBattery = std::get_if<HeaderViewModel::OnBattery>(&header.state)) in.header = *onBattery;
    const ConsumptionViewModel& own = model.consumption().get();
    in.consumption = PopoverScreenChoice::batteryConsumption(
        own, liveSample ? liveSample->freshLiveShares(now) : LiveShares{}, model.liveMachineWatts(), {});
    in.ownBundleID = model.ownBundleID();
    in.recommendation = model.recommendation(in.consumption);
    in.hiddenGroups = own.hiddenGroups();
    in.previousSession = model.previousSession();
    in.appsExpanded = model.settings().appsExpanded.get();
    in.systemExpanded = model.settings().systemExpanded.get();
    in.now = now;
    return in;
}

} // namespace

MainScreen::MainScreen(ContentViewModel& model, PopoverNavigation& navigation, Services services, QWidget* parent)
    : QWidget(parent), model_(model), navigation_(navigation), services_(std::move(services)) {
    setFixedWidth(320);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    header_ = new PopoverHeader(PopoverHeaderModel::reading(),
                                {.openSettings = [this] { navigation_.openSettings(); },
                                 .checkForUpdates = services_.checkForUpdates});
    layout->addWidget(header_);
    layout->addWidget(new Rule);
    layout->addStretch();

    auto again = [this](const auto&) { refresh(); };
    subscriptions_.push_back(model_.header().subscribe(again));
    subscriptions_.push_back(model_.now().subscribe(again));
    subscriptions_.push_back(model_.energyMode().subscribe(again));
    subscriptions_.push_back(model_.charging().subscribe(again));
    subscriptions_.push_back(model_.isDeficitConfirmed().subscribe(again));
    subscriptions_.push_back(model_.isMeterFresh().subscribe(again));
    subscriptions_.push_back(model_.consumption().subscribe(again));
    subscriptions_.push_back(model_.settings().appsExpanded.subscribe(again));
    subscriptions_.push_back(model_.settings().systemExpanded.subscribe(again));
    if (services_.announcements) subscriptions_.push_back(services_.announcements->observeRevision(again));
    refresh();
}

MainScreen::~MainScreen() = default;

PopoverHeaderModel MainScreen::headerFor(Kind kind) const {
    const HeaderViewModel header = model_.header().get();
    if (kind == Kind::charging) {
        // The charging screen's header carries the machine's draw while the live sample is fresh.
        std::optional<double> machineWatts;
        if (services_.liveSample) {
            if (auto power = services_.liveSample->fresh(model_.now().get())) machineWatts = power->machineWatts;
        }
        return PopoverHeaderModel::onAC(model_.chargingState(), machineWatts, model_.energyMode().get());
    }
    return PopoverScreenChoice::headerModel(header, model_.now().get(), model_.energyMode().get(),
                                            model_.chargingState());
}

QWidget* MainScreen::bodyFor(Kind kind) {
    auto openStats = [this] { navigation_.openStats(); };
    auto openMethodology = [this](MethodologyTopic topic) { navigation_.openMethodology(topic); };
    switch (kind) {
    case Kind::quitFlow: {
        auto actions = services_.quitActions;
        actions.openMethodology = openMethodology;
        return new PopoverNoticeView(InterruptionNotices::quitFlow(*shownFlow_, std::move(actions)));
    }
    case Kind::announcement:
        return new PopoverNoticeView(InterruptionNotices::announcement(
            *shownAnnouncement_,
            {.dismiss = [this](const AnnouncementService::Announcement& a) { services_.announcements->dismiss(a); },
             .share = services_.share,
             .openMethodology = openMethodology}));
    case Kind::battery: {
        using Destination = PopoverFact::Destination;
        return new BatteryScreen(
            batteryInputs(model_, services_.liveSample),
            {.onQuit =
                 [this](const std::string& id) {
                     model_.quitGroup(id, false);
                     QMetaObject::invokeMethod(this, [this] { refresh(); }, Qt::QueuedConnection);
                 },
             .onOpenDetail = [this](const std::string& id) { navigation_.openAppPage(id); },
             .onOpenStats = openStats,
             .onOpenMethodology = openMethodology,
             .onOpenSession = [this](const std::string& id) { navigation_.openSessions(id); },
             .onOpenNight = [this](const SessionGap& night) { navigation_.openNight(night); },
             .onOpenFact =
                 [this](const Destination& to) {
                     if (to.to == Destination::Case::session) navigation_.openSessions(to.sessionID);
                     else if (to.to == Destination::Case::battery) navigation_.openBatteryStats();
                     else navigation_.openSessions(std::nullopt);
                 },
             .onUnhide = [this](const std::string& id) { model_.setGroupHidden(id, false); },
             .onToggleApps = [this] { model_.settings().appsExpanded.toggle(); },
             .onToggleSystem = [this] { model_.settings().systemExpanded.toggle(); }});
    }
    case Kind::noBattery: return new PopoverNoticeView(PopoverNotice::noBattery(openStats));
    case Kind::noEnergyCounter: return new PopoverNoticeView(PopoverNotice::noEnergyCounter(openStats));
    case Kind::reading: return new PopoverNoticeView(PopoverNotice::reading(openStats));
    default: return nullptr;
    }
}

void MainScreen::refresh() {
    const HeaderViewModel header = model_.header().get();
    const auto flow = services_.quitFlow ? services_.quitFlow() : std::nullopt;
    const auto announcement = !flow && services_.announcements
                                  ? services_.announcements->current(model_.savings())
                                  : std::nullopt;
    const Kind kind = PopoverScreenChoice::choose(flow.has_value(), announcement.has_value(), header);
    header_->setModel(headerFor(kind));
    // A new screen key replaces the whole screen, so nothing inside it
    // carries over from the previous power state.
    if (screenKey_ == header.screenKey() && kind == kind_ && flow == shownFlow_ && announcement == shownAnnouncement_) {
        if (auto* battery = qobject_cast<BatteryScreen*>(body_)) battery->setInputs(batteryInputs(model_, services_.liveSample));
        return;
    }
    screenKey_ = header.screenKey();
    kind_ = kind;
    shownFlow_ = flow;
    shownAnnouncement_ = announcement;
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    if (body_) {
        // The old body may be the sender of the click that led here: it goes
        // once the event loop has finished with it.
        layout->removeWidget(body_);
        body_->hide();
        body_->deleteLater();
    }
    body_ = bodyFor(kind);
    if (body_) layout->insertWidget(2, body_);
    updateGeometry();
}

} // namespace vantorel
