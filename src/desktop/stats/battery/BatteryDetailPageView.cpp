/*
 * Builds one battery detail page: a column with the window page margins, a back link that forwards
 * clicks to the onBack action, then the section for the chosen BatteryPage. Each section builder
 * gets a view-model object assembled from only the Inputs fields it needs. The discharge page is
 * instead a full child widget that keeps its own scope picker. When a builder returns nullptr, the
 * page asks BatteryDetailPage for an empty state and shows its caption and text; if that is empty
 * too, only the back link remains.
 */
#include "desktop/stats/battery/BatteryDetailPageView.h"

#include <QVBoxLayout>

#include "core/text/Strings.h"
#include "core/viewmodel/BatteryAgingSection.h"
#include "core/viewmodel/BatteryChargeBandSection.h"
#include "core/viewmodel/BatteryDetailPage.h"
#include "core/viewmodel/BatteryLifeSection.h"
#include "core/viewmodel/BatteryResourceSection.h"
#include "core/viewmodel/BatteryStandingSection.h"
#include "core/viewmodel/BatteryTemperatureSection.h"
#include "desktop/design/DSBackLink.h"
#include "desktop/design/DSWindowPage.h"
#include "desktop/stats/battery/BatteryDischargePageView.h"
#include "desktop/stats/battery/BatterySectionViews.h"

namespace vantorel {

BatteryDetailPageView::BatteryDetailPageView(const Inputs& in, Actions actions, const Clock& clock, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    DSWindowPage::apply(column);
    column->setSpacing(13);
    auto* back = new DSBackLink(QString::fromStdString(Strings::statsBatteryBack()), this);
    // The action is copied into the closure, so later changes to the Actions object have no
    // effect; an empty onBack makes the click do nothing.
    connect(back, &QAbstractButton::clicked, this, [onBack = actions.onBack] {
        if (onBack) onBack();
    });
    column->addWidget(back, 0, Qt::AlignLeft);

    // The aging, standing, resource, charge-band and temperature builders return nullptr when they
    // have nothing to draw, leaving section_ null for the fallback below. The life builder and the
    // discharge page always return a widget.
    switch (in.page) {
    case BatteryPage::capacity:
        section_ = BatterySectionViews::aging(
            BatteryAgingSection{in.healthHistory, in.biography.systemHealthPercent()}, this);
        break;
    case BatteryPage::standing: section_ = BatterySectionViews::standing(BatteryStandingSection{in.biography}, this); break;
    case BatteryPage::life: section_ = BatterySectionViews::life(BatteryLifeSection{in.sessions, in.packWh}, this); break;
    case BatteryPage::resource: section_ = BatterySectionViews::resource(BatteryResourceSection{in.biography}, this); break;
    case BatteryPage::discharge:
        section_ = new BatteryDischargePageView(in.sessions, in.chargeSeriesDay, in.now, actions.onOpenSessions, clock,
                                                this);
        break;
    case BatteryPage::bands: {
        BatteryChargeBandSection bands{in.biography};
        // Only an explicit value overrides the section's own canLimitCharge; left unset, the
        // section keeps the value it was constructed with.
        if (in.canLimitCharge) bands.canLimitCharge = *in.canLimitCharge;
        section_ = BatterySectionViews::chargeBands(bands, actions.onOpenChargeLimit, this);
        break;
    }
    case BatteryPage::temperature:
        section_ = BatterySectionViews::temperature(BatteryTemperatureSection{in.biography, in.currentTemperature}, this);
        break;
    }
    if (section_) {
        column->addWidget(section_);
    } else if (const auto empty = BatteryDetailPage::emptyState(in.page)) {
        emptyState_ = BatterySectionViews::empty(empty->caption, empty->text, this);
        column->addWidget(emptyState_);
    }
    // The stretch keeps the content packed at the top when the page is taller than its content.
    column->addStretch(1);
}

} // namespace vantorel
