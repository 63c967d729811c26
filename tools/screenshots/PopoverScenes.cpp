/*
 * Builds the scenes for the tray icon and for the popover's parts: a strip that paints the icon in
 * each of its states, the header's variants stacked, and the notices the popover shows in place of
 * figures. Every notice scene goes through stateless(), which puts a header, a one-pixel rule and
 * a PopoverNoticeView in a column with no margins. Most of them use the same battery header
 * fixture, so only the notice differs between pictures. Callbacks are empty lambdas.
 */
#include "PopoverScenes.h"

#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>

#include "core/viewmodel/MenuBarIconDrawing.h"
#include "desktop/design/DSColorResolver.h"
#include "desktop/popover/MenuBarBatteryIconView.h"
#include "core/viewmodel/PopoverNotice.h"
#include "desktop/popover/PopoverHeader.h"
#include "desktop/popover/PopoverNoticeView.h"

namespace vantorel {

namespace {

// The tray icon's states on a strip in the panel's colour, drawn at the
// picture's device pixel ratio.
class TrayIconStrip final : public QWidget {
public:
    // The strip lays out nothing, so this hint is its only size. SceneRenderer::build takes the
    // height from it and from minimumSizeHint, which returns the same 40.
    QSize sizeHint() const override { return {320, 40}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The palette here is the one SceneRenderer::useAppearance set. It chooses both the
        // strip's colour and the icon's dark or light drawing.
        const bool dark = DSColorResolver::isDark(palette());
        // Read from the paint device, so when the renderer paints into a 2x image the icon is
        // drawn for 2x and not scaled up.
        const double ratio = p.device()->devicePixelRatioF();
        p.fillRect(rect(), dark ? QColor(0x1e, 0x1e, 0x1e) : QColor(0xf2, 0xf2, 0xf2));
        // Six cases: charge 0, 35 and 100; 62 with the model's flag cleared; 48 in low power; and
        // a model with no battery.
        const struct {
            BatteryIconViewModel model;
            bool hasBattery, lowPower;
        } states[] = {
            {{0, true}, true, false},  {{35, true}, true, false}, {{100, true}, true, false},
            {{62, false}, true, false}, {{48, true}, true, true}, {{0, true}, false, false},
        };
        // Icons start 12 px in and step 50 px, so the sixth starts at 12 + 5 × 50 = 262 px and
        // fits the 320 px strip if it is under 58 px wide.
        double x = 12;
        for (const auto& s : states) {
            const auto drawing = MenuBarIconDrawing::make(s.model, s.hasBattery, s.lowPower, dark, ratio);
            const QImage image = MenuBarBatteryIconView::render(drawing);
            // deviceIndependentSize divides by the image's own ratio, so the vertical centring
            // works in logical pixels at any ratio.
            const QSizeF logical = image.deviceIndependentSize();
            p.drawImage(QPointF(x, (height() - logical.height()) / 2), image);
            x += 50;
        }
    }
};

QWidget* trayIcons() { return new TrayIconStrip; }

// The header most notice scenes sit under. It has two hero tails, a statement flagged for
// attention, and three facts indexed 0 to 2.
PopoverHeaderModel batteryHeader() {
    using R = DSValueRole;
    PopoverHeaderModel m;
    m.hero = "64";
    m.heroUnit = "%";
    m.heroTails = {
        {{"3 hr 10 min", R::answer}, {" left at this pace", R::context}},
        {{"3 hr 10 min", R::answer}, {" left", R::context}},
    };
    m.statement = "Draining faster than usual";
    m.statementNeedsAttention = true;
    m.facts = {{"On battery 2 hr 4 min", 0}, {"Used 31%", 1}, {"Power Saver", 2}};
    return m;
}

// heroCountsDown is set false here, while the battery header leaves it at its default.
PopoverHeaderModel chargingHeader() {
    using R = DSValueRole;
    PopoverHeaderModel m;
    m.hero = "81";
    m.heroUnit = "%";
    m.heroCountsDown = false;
    m.heroTails = {{{"full in 40 min", R::context}}};
    m.statement = "Charging at 38 W";
    m.facts = {{"Adapter 65 W", 0}};
    return m;
}

// The header in its variants, one under the other.
QWidget* headers() {
    auto* root = new QWidget;
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // Each model is copied out of the initializer list, so the same fixtures can be built again by
    // the notice scenes.
    for (auto model : {batteryHeader(), chargingHeader(), PopoverHeaderModel::reading(),
                       PopoverHeaderModel::noEnergyCounter()})
        layout->addWidget(new PopoverHeader(model, {.openSettings = [] {}}));
    return root;
}

// A screen without figures as the popover shows it: the fixed header, the
// rule under it and the notice.
QWidget* stateless(PopoverHeaderModel header, PopoverNotice notice) {
    auto* root = new QWidget;
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new PopoverHeader(std::move(header), {.openSettings = [] {}}));
    // Unlike the painted Rule in the charging scenes, this rule relies on auto-filling its
    // background with the palette's Window colour. That colour is set to the separator colour
    // taken from the same palette.
    auto* rule = new QWidget;
    rule->setFixedHeight(1);
    rule->setAutoFillBackground(true);
    QPalette p = rule->palette();
    p.setColor(QPalette::Window, DSColorResolver::color(DSColor::separator, p));
    rule->setPalette(p);
    layout->addWidget(rule);
    layout->addWidget(new PopoverNoticeView(std::move(notice)));
    return root;
}

} // namespace

std::vector<Scene> popoverScenes() {
    return {
        {"tray-icon", 320, trayIcons},
        {"popover-header", 320, headers},
        {"popover-reading", 320, [] { return stateless(PopoverHeaderModel::reading(), PopoverNotice::reading([] {})); }},
        {"popover-no-battery", 320,
         [] { return stateless(PopoverHeaderModel::noBattery(), PopoverNotice::noBattery([] {})); }},
        {"popover-no-counter", 320,
         [] { return stateless(PopoverHeaderModel::noEnergyCounter(), PopoverNotice::noEnergyCounter([] {})); }},
        {"popover-quit-measured", 320,
         [] {
             // A receipt for a quit that lowered the draw by 3.4 W and gained 22 minutes.
             QuitReceipt r;
             r.appName = "Firefox";
             r.deltaWatts = -3.4;
             r.minutesGained = 22;
             // The two empty lambdas fill both of the notice's actions.
             return stateless(batteryHeader(), PopoverNotice::measured(r, [] {}, [] {}));
         }},
        {"popover-quit-refused", 320,
         [] { return stateless(batteryHeader(), PopoverNotice::quitRefused("Firefox", [] {}, [] {}, [] {})); }},
        {"popover-quit-refused-no-reveal", 320,
         [] { return stateless(batteryHeader(), PopoverNotice::quitRefused("Firefox", nullptr, [] {}, [] {})); }},
        {"popover-quit-gone", 320,
         [] { return stateless(batteryHeader(), PopoverNotice::quitGone("Firefox", [] {})); }},
        {"popover-quit-not-allowed", 320,
         [] { return stateless(batteryHeader(), PopoverNotice::quitNotAllowed("Xorg helper", [] {})); }},
        {"popover-quit-inconclusive", 320,
         [] { return stateless(batteryHeader(), PopoverNotice::inconclusive("Firefox", [] {})); }},
        {"popover-quit-signal", 320,
         [] { return stateless(batteryHeader(), PopoverNotice::signalQuit("backupd", [] {}, [] {})); }},
        {"popover-history-recovered", 320,
         [] { return stateless(batteryHeader(), PopoverNotice::historyRecovered([] {}, [] {})); }},
        {"popover-review", 320,
         [] { return stateless(batteryHeader(), PopoverNotice::reviewRequest("1 hr, 3 min", 12, [] {}, [] {})); }},
    };
}

} // namespace vantorel
