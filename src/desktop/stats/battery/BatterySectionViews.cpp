/*
 * Builds the battery pages' sections as widget trees from view-model objects. The aging, standing,
 * resource, charge-band and temperature builders return nullptr when their model has nothing to
 * show; otherwise they wrap a content stack in a DSFindingSection with a caption, a headline and a
 * denominator. Those content stacks are created parentless and passed to DSFindingSection. The
 * life, day and ten-day builders return a captioned empty state from emptyWithCaption instead of
 * nullptr, and parent their boxes directly. The helpers here share the margins, spacings and label
 * styles.
 */
#include "desktop/platform/QtText.h"
#include "desktop/stats/battery/BatterySectionViews.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <utility>

#include "core/analysis/WearComparison.h"
#include "core/design/DSBandChart.h"
#include "core/design/DSChart.h"
#include "core/design/DSProgressCapsule.h"
#include "core/design/DSText.h"
#include "core/text/Strings.h"
#include "core/viewmodel/BatteryAgingSection.h"
#include "core/viewmodel/BatteryChargeBandSection.h"
#include "core/viewmodel/BatteryDaySegment.h"
#include "core/viewmodel/BatteryLifeSection.h"
#include "core/viewmodel/BatteryResourceSection.h"
#include "core/viewmodel/BatteryStandingSection.h"
#include "core/viewmodel/BatteryTemperatureSection.h"
#include "core/viewmodel/BatteryTenDaysSegment.h"
#include "desktop/design/DSBandChartView.h"
#include "desktop/design/DSBarChartView.h"
#include "desktop/design/DSChartLegendView.h"
#include "desktop/design/DSExplainCard.h"
#include "desktop/design/DSFindingSection.h"
#include "desktop/design/DSInlineEmpty.h"
#include "desktop/design/DSInlineLink.h"
#include "desktop/design/DSLabel.h"
#include "desktop/design/DSLineChartView.h"
#include "desktop/design/DSProgressCapsuleView.h"
#include "desktop/design/DSRangeBarView.h"
#include "desktop/design/DSSectionCaps.h"
#include "desktop/design/DSWindowListView.h"
#include "desktop/design/DSWindowRowView.h"

namespace vantorel {
namespace {

// The gap between the parts of every section stack.
constexpr int kSectionSpacing = 7;
// The life bands are listed tighter than a window row: title, detail, value.
constexpr int kBandRowHeight = 36;
// Where the life band list's hairlines start.
constexpr int kBandSeparatorInset = 12;

// A plain vertical stack with no margins.
QWidget* stack(QVBoxLayout*& column, int spacing, QWidget* parent) {
    // The box is returned and its layout is handed back through the reference, so callers fill
    // column and then place box.
    auto* box = new QWidget(parent);
    column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return box;
}

// A one-style helper for the tertiary small print: scale lines, denominators, link subtitles and
// chart axis ends.
DSLabel* footnote(const std::string& text, QWidget* parent) {
    return new DSLabel(q(text), DSText::footnote, DSColor::textTertiary, parent);
}

// A label on the leading side and its value on the trailing side.
QWidget* valueLine(const std::string& label, DSColor labelTone, const std::string& value, DSColor valueTone,
                   QWidget* parent) {
    auto* line = new QWidget(parent);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // Both texts keep their natural width; the gap between them takes the rest.
    for (const auto& [text, tone] : {std::pair{label, labelTone}, std::pair{value, valueTone}}) {
        auto* part = new DSLabel(q(text), DSText::subheadline, tone, line);
        part->setMaximumLines(1);
        // Pinning the minimum to the size hint keeps either text from being squeezed when the line
        // is narrow.
        part->setMinimumWidth(part->sizeHint().width());
        row->addWidget(part, 0, Qt::AlignBaseline);
        if (row->count() == 1) row->addStretch(1);
    }
    return line;
}

// The caption with the segments' shared empty text.
QWidget* emptyWithCaption(const std::string& caption, const std::string& text, QWidget* parent) {
    QVBoxLayout* column;
    auto* box = stack(column, kSectionSpacing, parent);
    column->addWidget(new DSSectionCaps(q(caption), box));
    column->addWidget(new DSInlineEmpty(q(text), box));
    return box;
}

} // namespace

QWidget* BatterySectionViews::empty(const std::string& caption, const std::string& text, QWidget* parent) {
    // A public entry to the same captioned empty state the segments use, for pages that fall back
    // to it.
    return emptyWithCaption(caption, text, parent);
}

QWidget* BatterySectionViews::aging(const BatteryAgingSection& section, QWidget* parent) {
    // Returning nullptr here is what lets the detail page show its own empty state for the
    // capacity page.
    if (section.isEmpty()) return nullptr;
    QVBoxLayout* column;
    auto* content = stack(column, kSectionSpacing, nullptr);
    // The trend chart and its scale line come as a pair, and the system line is optional, so the
    // stack can end up with zero, one, two or three items.
    if (section.showsTrend()) {
        column->addWidget(new DSBarChartView(section.chart(), {}, {}, content));
        column->addWidget(footnote(section.scaleLine(), content));
    }
    if (const auto line = section.systemLine()) column->addWidget(footnote(*line, content));
    // With nothing added, the empty stack is deleted and nullptr is passed as the section's
    // content.
    if (column->count() == 0) {
        delete content;
        content = nullptr;
    }
    return new DSFindingSection(q(Strings::statsBatteryAging()), q(section.verdict()),
                                q(Strings::statsBatteryAgingDenominator()), content, parent);
}

QWidget* BatterySectionViews::standing(const BatteryStandingSection& section, QWidget* parent) {
    const auto comparison = section.comparison();
    // No comparison means no section at all; both lines put a tertiary label beside a primary
    // value.
    if (!comparison) return nullptr;
    QVBoxLayout* column;
    auto* content = stack(column, kSectionSpacing, nullptr);
    column->addWidget(valueLine(Strings::statsBatteryStandingMiddle(), DSColor::textTertiary, comparison->rangeText(),
                                DSColor::textPrimary, content));
    column->addWidget(valueLine(Strings::statsBatteryStandingYours(), DSColor::textTertiary,
                                WearComparison::percent(comparison->healthPercent), DSColor::textPrimary, content));
    column->addWidget(new DSExplainCard(q(Strings::statsBatteryStandingBasis()), content));
    return new DSFindingSection(q(Strings::statsBatteryStanding()), q(comparison->headline()),
                                q(section.denominator().value_or("")), content, parent);
}

QWidget* BatterySectionViews::resource(const BatteryResourceSection& section, QWidget* parent) {
    const auto progress = section.progress();
    // The progress value is required; the done and design counts fall back to empty strings.
    if (!progress) return nullptr;
    const auto done = section.done().value_or("");
    const auto design = section.design().value_or("");
    QVBoxLayout* column;
    auto* content = stack(column, kSectionSpacing, nullptr);
    auto* capsule = new DSProgressCapsuleView(DSProgressCapsule{*progress}, content);
    // The capsule has no text of its own, so it gets the section title as its accessible name.
    capsule->setAccessibleName(q(Strings::statsBatteryResource()));
    column->addWidget(capsule);
    column->addWidget(valueLine(Strings::statsBatteryCyclesDone(done), DSColor::textPrimary,
                                Strings::statsBatteryCyclesOf(design), DSColor::textTertiary, content));
    column->addWidget(new DSExplainCard(q(Strings::statsBatteryResourceCycle()), content));
    return new DSFindingSection(q(Strings::statsBatteryResource()), q(Strings::statsBatteryResourceHeadline(design)),
                                q(Strings::statsBatteryResourceDenominator()), content, parent);
}

QWidget* BatterySectionViews::life(const BatteryLifeSection& section, QWidget* parent) {
    const auto bands = section.bands();
    // Empty bands yield a captioned empty text rather than nullptr, so the detail page treats it
    // as a section and never asks for its own empty state.
    if (bands.empty()) return emptyWithCaption(Strings::statsLifeTitle(), Strings::statsLifeEmpty(), parent);
    QVBoxLayout* column;
    auto* box = stack(column, kSectionSpacing, parent);
    column->addWidget(new DSSectionCaps(q(Strings::statsLifeTitle()), box));
    column->addWidget(new DSLabel(q(Strings::statsLifeLead()), DSText::callout, DSColor::textSecondary, box));
    // The list is given the band count and a factory that builds the row for an index.
    auto* list = new DSWindowListView(
        static_cast<int>(bands.size()),
        [&](int i) {
            const auto& band = bands[static_cast<std::size_t>(i)];
            auto* row = new QWidget;
            row->setMinimumHeight(kBandRowHeight);
            auto* line = new QHBoxLayout(row);
            // Rows use the window rows' horizontal padding, truncated to int.
            const int pad = static_cast<int>(DSWindowRow::paddingX);
            line->setContentsMargins(pad, 0, pad, 0);
            line->setSpacing(6);
            auto* title =
                new DSLabel(q(BatteryLifeSection::bandTitle(band)), DSText::windowRow, DSColor::textSecondary, row);
            title->setMaximumLines(1);
            line->addWidget(title, 0, Qt::AlignBaseline);
            auto* detail =
                new DSLabel(q(BatteryLifeSection::bandDetail(band)), DSText::footnote, DSColor::textTertiary, row);
            detail->setMaximumLines(1);
            // Only the detail takes stretch, so the title and value keep their natural width and
            // the value sits at the trailing edge; all three share a baseline.
            line->addWidget(detail, 1, Qt::AlignBaseline);
            line->addWidget(
                new DSLabel(q(BatteryLifeSection::bandValue(band)), DSText::windowMetric, DSColor::textPrimary, row), 0,
                Qt::AlignBaseline);
            return row;
        },
        kBandSeparatorInset, box);
    column->addWidget(list);
    return box;
}

QWidget* BatterySectionViews::chargeBands(const BatteryChargeBandSection& section,
                                          std::function<void()> onOpenChargeLimit, QWidget* parent) {
    // The histogram is dereferenced with no check of its own, so a non-empty section is expected
    // to carry one.
    if (section.isEmpty()) return nullptr;
    QVBoxLayout* column;
    auto* content = stack(column, kSectionSpacing, nullptr);
    DSBandChart chart;
    chart.values = section.histogram()->bandHours;
    chart.lowerLabel = Strings::statsBatteryBandsLow();
    chart.upperLabel = Strings::statsBatteryBandsHigh();
    column->addWidget(new DSBandChartView(chart, content));
    column->addWidget(new DSExplainCard(q(section.cause()), content));
    // The charge-limit link and its subtitle sit in a tighter 4 px stack, added only when the
    // section asks for it.
    if (section.showsChargeLimit()) {
        QVBoxLayout* linkColumn;
        auto* link = stack(linkColumn, 4, content);
        auto* button = new DSInlineLink(q(Strings::statsBatteryChargeLimitLink()), DSColor::accent, link);
        // The button is the connection's context, so the connection ends when the button is
        // destroyed; an empty callback makes the click do nothing.
        QObject::connect(button, &QAbstractButton::clicked, button, [onOpenChargeLimit] {
            if (onOpenChargeLimit) onOpenChargeLimit();
        });
        linkColumn->addWidget(button, 0, Qt::AlignLeft);
        linkColumn->addWidget(footnote(Strings::statsBatteryChargeLimitSub(), link));
        column->addWidget(link);
    }
    return new DSFindingSection(q(Strings::statsBatteryBands()), q(section.headline()),
                                q(Strings::statsBatteryBandsDenominator()), content, parent);
}

QWidget* BatterySectionViews::temperature(const BatteryTemperatureSection& section, QWidget* parent) {
    const auto model = section.model();
    // Without a temperature model the section is not built.
    if (!model) return nullptr;
    QVBoxLayout* column;
    auto* content = stack(column, kSectionSpacing, nullptr);
    column->addWidget(new DSRangeBarView(model->bar(), content));
    column->addWidget(new DSExplainCard(q(section.verdict()), content));
    return new DSFindingSection(q(Strings::statsBatteryTemperature()), q(section.headline()),
                                q(Strings::statsBatteryTempDenominator()), content, parent);
}

QWidget* BatterySectionViews::day(const BatteryDaySegment& segment, Instant today, QWidget* parent) {
    const auto chart = segment.chart();
    // Without a chart the day view shows the charge-level caption with the day's empty text.
    if (!chart) return emptyWithCaption(Strings::statsBatteryChargeLevel(), Strings::statsBatteryDayEmpty(), parent);
    QVBoxLayout* column;
    auto* box = stack(column, kSectionSpacing, parent);
    column->addWidget(new DSSectionCaps(q(Strings::statsBatteryChargeLevel()), box));
    column->addWidget(new DSLabel(q(segment.headline()), DSText::title3, DSColor::textPrimary, box));
    column->addWidget(footnote(segment.denominator(), box));
    column->addSpacing(4);
    column->addWidget(new DSLineChartView(*chart, box));
    // The range is dereferenced unchecked, so a segment with a chart is expected to have a range
    // too.
    const auto range = *segment.range();
    auto* axis = new QWidget(box);
    auto* axisRow = new QHBoxLayout(axis);
    axisRow->setContentsMargins(0, 0, 0, 0);
    axisRow->setSpacing(6);
    // The axis row puts the start label, derived from the range and today, at the leading edge and
    // the "now" label at the trailing edge, with a stretch between them, so the labels sit under
    // the chart's ends.
    axisRow->addWidget(footnote(BatteryDaySegment::startLabel(range, today), axis), 0, Qt::AlignBaseline);
    axisRow->addStretch(1);
    axisRow->addWidget(footnote(Strings::statsSessionNow(), axis), 0, Qt::AlignBaseline);
    column->addWidget(axis);
    auto* legend = new DSChartLegendView(BatteryDaySegment::legend(), box);
    // The object name lets the legend be found by name among the box's children.
    legend->setObjectName(QStringLiteral("day-legend"));
    column->addWidget(legend);
    return box;
}

QWidget* BatterySectionViews::tenDays(const BatteryTenDaysSegment& segment, std::function<void()> onOpenSessions,
                                      QWidget* parent) {
    // The ten-day view shares the day view's empty text but keeps its own caption.
    if (segment.isEmpty()) return emptyWithCaption(Strings::statsBatteryDepth(), Strings::statsBatteryDayEmpty(), parent);
    QVBoxLayout* outer;
    // The outer stack spaces the heading block, the explain card and the list 13 px apart, while
    // the heading block inside uses the section spacing.
    auto* box = stack(outer, 13, parent);
    QVBoxLayout* column;
    auto* head = stack(column, kSectionSpacing, box);
    column->addWidget(new DSSectionCaps(q(Strings::statsBatteryDepth()), head));
    column->addWidget(new DSLabel(q(segment.headline()), DSText::title3, DSColor::textPrimary, head));
    column->addWidget(footnote(Strings::statsBatteryDepthDenominator(), head));
    column->addSpacing(4);
    column->addWidget(new DSBarChartView(segment.chart(), {}, {}, head));
    outer->addWidget(head);
    outer->addWidget(new DSExplainCard(q(Strings::statsBatteryDepthSummary()), box));
    // A one-row list whose row opens every session; its value comes from the segment, and a click
    // calls onOpenSessions when it is set.
    auto* list = new DSWindowListView(
        1,
        [&](int) {
            return new DSWindowRowView({.icon = DSAppIcon::symbol("list.bullet.rectangle"),
                                        .title = Strings::statsBatteryAllSessions(),
                                        .value = segment.sessionsValue()},
                                       [onOpenSessions] {
                                           if (onOpenSessions) onOpenSessions();
                                       });
        },
        DSWindowList::defaultSeparatorInset, box);
    outer->addWidget(list);
    return box;
}

} // namespace vantorel
