/*
 * Builds two free-standing pieces of the session tab from a stats snapshot: the bucket bar chart
 * and the head above the application list. chart returns null when OverviewChart::chart yields no
 * model, and it passes bucket picks back through onSelect. head picks between two forms depending
 * on whether a bucket is selected: a filtered form with a clear link, or a plain form with the
 * info dot and the list caption.
 */
#include "desktop/stats/SessionChartSection.h"

#include "core/design/ClockFormatter.h"
#include "core/text/Strings.h"
#include "core/viewmodel/OverviewChart.h"
#include "core/viewmodel/OverviewTab.h"
#include "core/viewmodel/StatsOverview.h"
#include "desktop/design/DSBarChartView.h"
#include "desktop/design/DSInlineLink.h"
#include "desktop/design/DSListHeadCaptionView.h"
#include "desktop/design/DSListHeadView.h"

namespace vantorel {

DSBarChartView* SessionChartSection::chart(const StatsSnapshot& s, const std::optional<SessionSummary>& session,
                                           std::optional<Instant> selection, OnSelect onSelect) {
    const auto model = OverviewChart::chart(StatsOverview::overviewBars(s.buckets),
                                            StatsOverview::overviewScale(s.buckets), session, selection);
    // The caller gets null here and must check for it before adding the view.
    if (!model) return nullptr;
    auto* view = new DSBarChartView(
        *model, [](Instant date) { return QString::fromStdString(ClockFormatter::time(date)); }, std::move(onSelect));
    view->setObjectName(QStringLiteral("session-chart"));
    return view;
}

DSListHeadView* SessionChartSection::head(const StatsSnapshot& s, std::optional<Instant> selection, bool running,
                                          std::function<void()> onInfo, std::function<void()> onClear) {
    // The range label is computed only for a selected bucket. filterTitle then picks the filtered
    // or the plain title from whether a range is present.
    const auto range = selection ? std::optional(StatsOverview::bucketRangeLabel(s.buckets, *selection)) : std::nullopt;
    const QString title = QString::fromStdString(OverviewTab::filterTitle(range));
    DSListHeadView* head = nullptr;
    if (selection) {
        auto* clear = new DSInlineLink(QString::fromStdString(Strings::statsFilterClear()), DSColor::accent);
        clear->setObjectName(QStringLiteral("clear-filter"));
        // onClear is moved into the handler and checked before it is called, so an empty callback
        // leaves the link doing nothing.
        QObject::connect(clear, &QAbstractButton::clicked, clear, [onClear = std::move(onClear)] {
            if (onClear) onClear();
        });
        head = new DSListHeadView(title, std::nullopt, {}, clear);
    } else {
        // With no bucket, the caption text depends on whether the session is still running.
        auto* caption = new DSListHeadCaptionView(
            DSListHeadCaption{.text = OverviewTab::listCaption(running), .overRowNumbers = true});
        head = new DSListHeadView(title, QString::fromStdString(Strings::statsAppsInfo()), std::move(onInfo), caption);
    }
    head->setObjectName(QStringLiteral("apps-head"));
    return head;
}

} // namespace vantorel
