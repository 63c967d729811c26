/*
 * Keeps its own copies of the sessions, the day series and the reference instant, so a segment can
 * be rebuilt whenever the scope changes. The constructor fills the picker from
 * BatteryDischargePage::scopes and shows the segment for the initial scope. A picker selection
 * calls setScope, which records the scope, moves the picker to match and replaces the segment
 * through showSegment. The segment is added after the picker, so it always sits below it in the
 * column.
 */
#include "desktop/stats/battery/BatteryDischargePageView.h"

#include <QVBoxLayout>

#include "core/text/Strings.h"
#include "core/viewmodel/BatteryDaySegment.h"
#include "core/viewmodel/BatteryTenDaysSegment.h"
#include "desktop/design/DSInlineSegmented.h"
#include "desktop/stats/battery/BatterySectionViews.h"

namespace vantorel {

BatteryDischargePageView::BatteryDischargePageView(std::vector<SessionSummary> sessions,
                                                   std::optional<ChargeSeries> chargeSeriesDay, Instant now,
                                                   std::function<void()> onOpenSessions, const Clock& clock,
                                                   QWidget* parent)
    : QWidget(parent), sessions_(std::move(sessions)), series_(std::move(chargeSeriesDay)), now_(now),
      onOpenSessions_(std::move(onOpenSessions)), clock_(clock), column_(new QVBoxLayout(this)) {
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(13);
    std::vector<DSInlineSegmented::Option> options;
    // Each option stores its scope as an int in the QVariant; the selection handler casts it back
    // with toInt, so the option values must stay the enum's integer values.
    for (const auto s : BatteryDischargePage::scopes) {
        options.push_back({QVariant(static_cast<int>(s)), QString::fromStdString(BatteryDischargePage::title(s))});
    }
    picker_ = new DSInlineSegmented(std::move(options), QVariant(static_cast<int>(scope_)),
                                    DSInlineSegmented::Size::inline_, this);
    picker_->setAccessibleName(QString::fromStdString(Strings::statsBatteryRowDischarge()));
    connect(picker_, &DSInlineSegmented::selectionChanged, this,
            [this](const QVariant& value) { setScope(static_cast<Scope>(value.toInt())); });
    column_->addWidget(picker_, 0, Qt::AlignLeft);
    showSegment();
}

void BatteryDischargePageView::setScope(Scope scope) {
    // Choosing the scope already shown rebuilds nothing; the segment_ check still lets a call
    // build when no segment exists yet.
    if (scope == scope_ && segment_) return;
    scope_ = scope;
    // When setScope is called from code rather than from the picker, this moves the picker to the
    // new scope.
    picker_->setSelection(QVariant(static_cast<int>(scope_)));
    showSegment();
}

void BatteryDischargePageView::showSegment() {
    if (segment_) {
        column_->removeWidget(segment_);
        // Hidden now: a deferred delete would leave it drawn under its successor until the loop runs.
        segment_->hide();
        segment_->deleteLater();
        segment_ = nullptr;
    }
    // The ten-day segment uses the sessions and the stored instant and can open the sessions list;
    // every other scope shows the day's charge curve. The day view also receives clock_.now() at
    // build time as "today", separately from the stored now_.
    if (scope_ == Scope::tenDays) {
        segment_ = BatterySectionViews::tenDays(BatteryTenDaysSegment(sessions_, now_), onOpenSessions_, this);
    } else {
        segment_ = BatterySectionViews::day(BatteryDaySegment{series_, now_}, clock_.now(), this);
    }
    column_->addWidget(segment_);
}

} // namespace vantorel
