#include "desktop/popover/MainScreen.h"

#include <QPainter>
#include <QVBoxLayout>

#include "core/pipeline/LiveSampleService.h"
#include "core/settings/AnnouncementService.h"
#include "core/viewmodel/ContentViewModel.h"
#include "core/viewmodel/PopoverNavigation.h"
#include "core/viewmodel/PopoverNotice.h"
#include "desktop/design/DSColorResolver.h"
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
    if (screenKey_ == header.screenKey() && kind == kind_ && flow == shownFlow_ && announcement == shownAnnouncement_)
        return;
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
