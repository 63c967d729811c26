/*
 * Hosts the popover's content: a header, a hairline and one body screen chosen by
 * PopoverScreenChoice (quit flow, announcement, battery, charging or a notice). refresh runs
 * whenever any subscribed model value or service changes. It picks the screen kind, updates the
 * header, and then either feeds the current body new inputs or replaces the body with one from
 * bodyFor. The content widget keeps its own height at the top. The screen's height, reported
 * through sizeHint, follows it at once or through a height animation. A ScreenFade of the old look
 * covers switches between power-source screens and changes of the quit flow.
 */
#include "desktop/popover/MainScreen.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "core/design/DSMotion.h"
#include "core/pipeline/LiveSampleService.h"
#include "core/settings/AppSettings.h"
#include "core/settings/AnnouncementService.h"
#include "core/settings/AppSettings.h"
#include "core/viewmodel/BatteryHealthModel.h"
#include "core/viewmodel/ChargingScreenModel.h"
#include "core/viewmodel/ContentViewModel.h"
#include "core/viewmodel/JournalModel.h"
#include "core/viewmodel/PopoverNavigation.h"
#include "core/viewmodel/PopoverNotice.h"
#include "desktop/design/DSAnimation.h"
#include "desktop/design/DSColorResolver.h"
#include "desktop/popover/BatteryScreen.h"
#include "desktop/popover/ChargingScreen.h"
#include "desktop/popover/PopoverHeader.h"
#include "desktop/popover/PopoverNoticeView.h"
#include "desktop/popover/ScreenFade.h"

namespace vantorel {

namespace {
using Kind = PopoverScreenChoice::Kind;

// The hairline under the header.
class Rule final : public QWidget {
public:
    // One pixel high, filled with the separator colour.
    Rule() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), DSColorResolver::color(DSColor::separator, palette()));
    }
};
// What the battery screen shows, read from the model as it stands.
BatteryScreen::Inputs batteryInputs(ContentViewModel& model, LiveSampleService* liveSample) {
    // The header and the clock are each read once, and the whole build uses those values.
    const HeaderViewModel header = model.header().get();
    const Instant now = model.now().get();
    BatteryScreen::Inputs in;
    // Off battery the header part stays default; the battery screen reads only the time to empty
    // from it.
    if (const auto* onBattery = std::get_if<HeaderViewModel::OnBattery>(&header.state)) in.header = *onBattery;
    const ConsumptionViewModel& own = model.consumption().get();
    // Without a live sample service the live shares are empty.
    in.consumption = PopoverScreenChoice::batteryConsumption(
        own, liveSample ? liveSample->freshLiveShares(now) : LiveShares{}, model.liveMachineWatts(), {});
    in.ownBundleID = model.ownBundleID();
    // The recommendation comes from the merged consumption built just above, not from the model's
    // own.
    in.recommendation = model.recommendation(in.consumption);
    // Hidden groups come from the model's own consumption.
    in.hiddenGroups = own.hiddenGroups();
    in.previousSession = model.previousSession();
    in.appsExpanded = model.settings().appsExpanded.get();
    in.systemExpanded = model.settings().systemExpanded.get();
    in.now = now;
    return in;
}

// The quit flow and the announcement interrupt; every other kind is a power-source screen, and
// only a switch between two of those animates.
bool isPowerSource(Kind kind) { return kind != Kind::quitFlow && kind != Kind::announcement; }
} // namespace

MainScreen::MainScreen(ContentViewModel& model, PopoverNavigation& navigation, Services services, QWidget* parent)
    : QWidget(parent), model_(model), navigation_(navigation), services_(std::move(services)) {
    setFixedWidth(320);
    // The content keeps its own height at the top; the screen's height
    // follows it, animated or at once, and clips it meanwhile.
    content_ = new QWidget(this);
    auto* layout = new QVBoxLayout(content_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The header starts in the reading state; the refresh at the end of the constructor replaces
    // its model.
    header_ = new PopoverHeader(PopoverHeaderModel::reading(),
                                {.openSettings = [this] { navigation_.openSettings(); },
                                 .checkForUpdates = services_.checkForUpdates});
    layout->addWidget(header_);
    layout->addWidget(new Rule);

    // The animation runs from 0 to 1, and the handler interpolates between fromHeight_ and
    // toHeight_. For example, 100 to 200 at 0.25 gives 125.
    motion_ = DSAnimation::make(DSMotion::height, this);
    connect(motion_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        const int next = fromHeight_ + static_cast<int>(std::lround((toHeight_ - fromHeight_) * v.toDouble()));
        if (next == shownHeight_) return;
        // Never below 1, and geometry is updated only when the rounded height changes.
        shownHeight_ = std::max(next, 1);
        updateGeometry();
    });
    // When the motion ends, the content height is read again and applied at once, in case it moved
    // meanwhile.
    connect(motion_, &QVariantAnimation::finished, this, [this] { followHeight(nullptr); });

    // Every subscription ignores its value and rebuilds from the model as it stands.
    auto again = [this](const auto&) { refresh(); };
    subscriptions_.push_back(model_.header().subscribe(again));
    subscriptions_.push_back(model_.now().subscribe(again));
    subscriptions_.push_back(model_.energyMode().subscribe(again));
    subscriptions_.push_back(model_.charging().subscribe(again));
    subscriptions_.push_back(model_.isDeficitConfirmed().subscribe(again));
    subscriptions_.push_back(model_.isMeterFresh().subscribe(again));
    subscriptions_.push_back(model_.consumption().subscribe(again));
    subscriptions_.push_back(model_.journal().sessions().subscribe(again));
    subscriptions_.push_back(model_.batteryHealth().biography().subscribe(again));
    subscriptions_.push_back(model_.batteryHealth().healthHistory().subscribe(again));
    subscriptions_.push_back(model_.settings().appsExpanded.subscribe(again));
    subscriptions_.push_back(model_.settings().systemExpanded.subscribe(again));
    // The live sample, announcement and quit-flow sources are optional; each is watched only when
    // present.
    if (services_.liveSample) {
        subscriptions_.push_back(services_.liveSample->observeBreakdown(again));
        subscriptions_.push_back(services_.liveSample->observeSampledAt(again));
    }
    if (services_.announcements) subscriptions_.push_back(services_.announcements->observeRevision(again));
    if (services_.observeQuitFlow) subscriptions_.push_back(services_.observeQuitFlow([this] { refresh(); }));
    // refresh runs before the height is read, so the first height includes the body. With no
    // screen key stored yet, nothing fades or animates on this first pass.
    refresh();
    shownHeight_ = contentHeight();
}

MainScreen::~MainScreen() = default;

void MainScreen::showQuitsOf(ContentViewModel& model, Services& services) {
    // Captures the model by reference, so the model must outlive the services it fills.
    services.quitFlow = [&model] { return model.quitFlow(); };
    services.observeQuitFlow = [&model](std::function<void()> changed) {
        return model.observeQuitFlow(std::move(changed));
    };
    services.quitActions = model.quitActions();
}

// Null unless the current body is a ChargingScreen.
ChargingScreen* MainScreen::chargingScreen() const { return qobject_cast<ChargingScreen*>(body_); }

ScreenFade* MainScreen::fade() const { return fade_.data(); }

QVariantAnimation* MainScreen::heightMotion() const {
    // Null while no height motion is running.
    return motion_->state() != QAbstractAnimation::Stopped ? motion_ : nullptr;
}

PopoverHeaderModel MainScreen::headerFor(Kind kind) const {
    const HeaderViewModel header = model_.header().get();
    // Only the charging header is built here; every other kind takes the header
    // PopoverScreenChoice derives from the model.
    if (kind == Kind::charging) {
        // The charging screen's header carries the machine's draw while the live sample is fresh.
        std::optional<double> machineWatts;
        if (services_.liveSample) {
            // A stale or missing live sample leaves machineWatts empty.
            if (auto power = services_.liveSample->fresh(model_.now().get())) machineWatts = power->machineWatts;
        }
        return PopoverHeaderModel::onAC(model_.chargingState(), machineWatts, model_.energyMode().get());
    }
    return PopoverScreenChoice::headerModel(header, model_.now().get(), model_.energyMode().get(),
                                            model_.chargingState());
}

ChargingScreenModel MainScreen::chargingModel() const {
    const Instant now = model_.now().get();
    AppSettings& settings = model_.settings();
    const auto own = model_.ownBundleID();
    return ChargingScreenModel::make({
        .state = model_.chargingState(),
        .health = model_.charging().get().health,
        .displayedHealthPercent = model_.batteryHealth().displayedHealthPercent(),
        // Always the model's own list: only the groups the user hid are read.
        .excludedKeys = model_.consumption().get().excludedKeys,
        .power = services_.liveSample ? services_.liveSample->fresh(now) : std::nullopt,
        .receipt = model_.lastSessionReceipt(),
        .ownBundleID = own ? std::optional<std::string>(*own) : std::nullopt,
        .appsExpanded = settings.appsExpanded.get(),
        .systemExpanded = settings.systemExpanded.get(),
        .now = now,
    });
}

QWidget* MainScreen::bodyFor(Kind kind) {
    auto openStats = [this] { navigation_.openStats(); };
    auto openMethodology = [this](MethodologyTopic topic) { navigation_.openMethodology(topic); };
    switch (kind) {
    case Kind::quitFlow: {
        auto actions = services_.quitActions;
        actions.openMethodology = openMethodology;
        // Dereferences shownFlow_, which refresh sets before it calls bodyFor for this kind.
        return new PopoverNoticeView(InterruptionNotices::quitFlow(*shownFlow_, std::move(actions)));
    }
    case Kind::announcement:
        // dismiss calls the announcement service without a check. This kind only arises when
        // refresh got an announcement, which needs that service.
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
                     // The refresh is queued rather than run, so the current body is not replaced
                     // while its click handler is still running.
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
                     // A session fact opens that session, a battery fact the battery statistics,
                     // and any other fact the session list with nothing selected.
                     if (to.to == Destination::Case::session) navigation_.openSessions(to.sessionID);
                     else if (to.to == Destination::Case::battery) navigation_.openBatteryStats();
                     else navigation_.openSessions(std::nullopt);
                 },
             .onUnhide = [this](const std::string& id) { model_.setGroupHidden(id, false); },
             .onToggleApps = [this] { model_.settings().appsExpanded.toggle(); },
             .onToggleSystem = [this] { model_.settings().systemExpanded.toggle(); }});
    }
    case Kind::charging: {
        ChargingScreen::Actions actions{
            .quit = [this](const ACPowerBreakdown::Row& row) { model_.quitLiveRow(row, false); },
            .openDetail = [this](const std::string& id) { navigation_.openAppPage(id); },
            .openStats = openStats,
            .openMethodology = openMethodology,
            .openBatteryStats = [this] { navigation_.openBatteryStats(); },
            .openSessions = [this](const std::optional<std::string>& id) { navigation_.openSessions(id); },
            .toggleApps = [this] { model_.settings().appsExpanded.toggle(); },
            .toggleRest = [this] { model_.settings().systemExpanded.toggle(); },
        };
        // The battery settings link is offered only when the model can open those settings.
        if (model_.canOpenBatterySettings()) actions.openBatterySettings = [this] { model_.openBatterySettings(); };
        return new ChargingScreen(chargingModel(), std::move(actions));
    }
    case Kind::noBattery: return new PopoverNoticeView(PopoverNotice::noBattery(openStats));
    case Kind::noEnergyCounter: return new PopoverNoticeView(PopoverNotice::noEnergyCounter(openStats));
    case Kind::reading: return new PopoverNoticeView(PopoverNotice::reading(openStats));
    // Any other kind gets no body, and refresh then adds nothing to the layout.
    default: return nullptr;
    }
}

void MainScreen::refresh() {
    const HeaderViewModel header = model_.header().get();
    // The quit flow comes first; announcements are only asked for when there is no flow.
    const auto flow = services_.quitFlow ? services_.quitFlow() : std::nullopt;
    const auto announcement = !flow && services_.announcements
                                  ? services_.announcements->current(model_.savings())
                                  : std::nullopt;
    const Kind kind = PopoverScreenChoice::choose(flow.has_value(), announcement.has_value(), header);
    const PopoverHeaderModel headerModel = headerFor(kind);
    // The rows key is the one of the header above the quit and announcement
    // screens, whichever screen shows.
    const std::string rows = PopoverScreenChoice::headerRowsPresent(
        PopoverScreenChoice::headerModel(header, model_.now().get(), model_.energyMode().get(), model_.chargingState()));
    // The body is kept only if the screen key, kind, flow and announcement are all unchanged; any
    // difference replaces it.
    const bool sameScreen =
        screenKey_ == header.screenKey() && kind == kind_ && flow == shownFlow_ && announcement == shownAnnouncement_;
    // Both flags are false on the first refresh, when no key has been stored.
    const bool keyChanged = screenKey_ && *screenKey_ != header.screenKey();
    const bool rowsChanged = screenKey_ && rows != headerRows_;
    // Animation needs a visible screen with power-source screens on both sides of the change.
    const bool animates = isVisible() && isPowerSource(kind) && isPowerSource(kind_);

    // The quit the user asked for comes and goes with the content motion;
    // announcements have no motion of their own.
    const bool flowMoves = isVisible() && screenKey_ && flow != shownFlow_;
    // A new power-source screen fades the old one out over it.
    if (!sameScreen && ((keyChanged && animates) || flowMoves)) {
        // A fade still running is dropped in favour of the new one.
        if (fade_) fade_->deleteLater();
        // The grab covers only the height shown, so content clipped mid-motion is captured as it
        // is seen.
        fade_ = ScreenFade::start(this, QPoint(0, 0), content_->grab(QRect(0, 0, width(), shownHeight())),
                                  flowMoves ? DSMotion::content : DSMotion::screen);
    }
    header_->setModel(headerModel);
    headerRows_ = rows;
    if (sameScreen) {
        // On the same screen the body is updated in place. At most one of these casts succeeds,
        // and notice bodies take no update.
        if (auto* charging = chargingScreen()) charging->setModel(chargingModel());
        if (auto* battery = qobject_cast<BatteryScreen*>(body_)) battery->setInputs(batteryInputs(model_, services_.liveSample));
    } else {
        screenKey_ = header.screenKey();
        kind_ = kind;
        shownFlow_ = flow;
        shownAnnouncement_ = announcement;
        auto* layout = static_cast<QVBoxLayout*>(content_->layout());
        if (body_) {
            // The old body may be the sender of the click that led here: it goes
            // once the event loop has finished with it.
            layout->removeWidget(body_);
            body_->hide();
            body_->deleteLater();
        }
        // A new screen key replaces the whole screen, so nothing inside it
        // carries over from the previous power state.
        body_ = bodyFor(kind);
        // bodyFor may return null, which leaves the content with only the header and the rule.
        if (body_) layout->addWidget(body_);
    }
    // The first match wins. A quit-flow change uses the content motion, and otherwise nothing
    // animates unless animates holds. A key change then uses the screen motion, a change in header
    // rows alone the height motion, and anything else jumps.
    followHeight(flowMoves   ? &DSMotion::content
                 : !animates ? nullptr
                 : keyChanged ? &DSMotion::screen
                 : rowsChanged ? &DSMotion::height
                               : nullptr);
}

int MainScreen::contentHeight() const {
    // Height-for-width content is measured at the current width; 1 is the floor, as for
    // shownHeight_.
    const int h = content_->hasHeightForWidth() ? content_->heightForWidth(width()) : content_->sizeHint().height();
    return std::max(h, 1);
}

// While the motion runs, this is the animated height; otherwise it is the content's height as it
// is now.
int MainScreen::shownHeight() const { return motion_->state() != QAbstractAnimation::Stopped ? shownHeight_ : contentHeight(); }

QSize MainScreen::sizeHint() const { return {320, shownHeight()}; }

void MainScreen::followHeight(const DSMotion* motion) {
    const int target = contentHeight();
    // The content is laid out at its full target height first, so the screen clips it while its
    // own height catches up.
    placeContent();
    if (motion_->state() != QAbstractAnimation::Stopped) {
        // Already on its way there; a later change with no motion of its own
        // (a group opening inside) takes the rest of the way at once.
        if (target == toHeight_ && !motion) return;
        motion_->stop();
    }
    // An animated change starts from the height shown now, so a stopped motion carries on from
    // where it stood.
    if (motion && target != shownHeight_) {
        fromHeight_ = shownHeight_;
        toHeight_ = target;
        motion_->setDuration(DSAnimation::durationMs(*motion));
        motion_->setEasingCurve(DSAnimation::curve(*motion));
        motion_->start();
        return;
    }
    // Without motion the height jumps, and geometry is updated only on an actual change.
    if (target == shownHeight_) return;
    shownHeight_ = target;
    updateGeometry();
}

void MainScreen::placeContent() { content_->setGeometry(0, 0, width(), contentHeight()); }

// Any layout request from inside either jumps to the new height or lets a running motion continue
// while its target still holds.
bool MainScreen::event(QEvent* event) {
    // Something inside changed its height (a group opening, a new card).
    if (event->type() == QEvent::LayoutRequest) followHeight(nullptr);
    return QWidget::event(event);
}

void MainScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The content follows the new width.
    placeContent();
}

void MainScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // On showing, the height is taken from the content at once, with no motion.
    followHeight(nullptr);
}

} // namespace vantorel
