#include "desktop/popover/MainScreen.h"

#include <QPainter>
#include <QVBoxLayout>

#include "core/pipeline/LiveSampleService.h"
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
    switch (kind) {
    case Kind::noBattery: return new PopoverNoticeView(PopoverNotice::noBattery(openStats));
    case Kind::noEnergyCounter: return new PopoverNoticeView(PopoverNotice::noEnergyCounter(openStats));
    case Kind::reading: return new PopoverNoticeView(PopoverNotice::reading(openStats));
    default: return nullptr;
    }
}

void MainScreen::refresh() {
    const HeaderViewModel header = model_.header().get();
    const Kind kind = PopoverScreenChoice::choose(false, false, header);
    header_->setModel(headerFor(kind));
    // A new screen key replaces the whole screen, so nothing inside it
    // carries over from the previous power state.
    if (screenKey_ == header.screenKey() && kind == kind_) return;
    screenKey_ = header.screenKey();
    kind_ = kind;
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    if (body_) {
        layout->removeWidget(body_);
        delete body_;
    }
    body_ = bodyFor(kind);
    if (body_) layout->insertWidget(2, body_);
    updateGeometry();
}

} // namespace vantorel
