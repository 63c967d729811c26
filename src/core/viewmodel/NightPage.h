#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/analysis/NightSummary.h"
#include "core/analysis/SessionGap.h"
#include "core/design/DSBarLegend.h"
#include "core/design/DSSplitBar.h"
#include "core/support/LocaleContext.h"
#include "core/viewmodel/TileContent.h"

namespace vantorel {

// The page of one night: how long the machine slept, what it cost in
// charge, how sleep and wake-ups divided the time, and who woke it.
struct NightPage {
    struct CauseRow {
        std::string symbol{};
        std::string title{};
        std::string value{};
        std::string caption{};
        bool operator==(const CauseRow&) const = default;
    };

    static std::string title(const SessionGap& gap, const LocaleContext& context = LocaleContext::current());
    static std::string subtitle(const SessionGap& gap, const NightSummary& summary,
                                const LocaleContext& context = LocaleContext::current());
    // The charge tiles the gap's charge story allows, then the wake tile.
    static std::vector<TileContent> tiles(const SessionGap& gap, const NightSummary& summary,
                                          const LocaleContext& context = LocaleContext::current());
    static std::optional<std::string> chargeNote(const SessionGap& gap);
    // The awake part is never narrower than 5 % of the bar.
    static double visibleAwakeShare(const NightSummary& summary);
    static std::vector<DSSplitBar::Segment> segments(const NightSummary& summary);
    // Under the bar: the sleep in the neutral tone, the wake-ups in the accent.
    static DSBarLegend legend(const NightSummary& summary, const LocaleContext& context = LocaleContext::current());
    static std::string asleepValue(const NightSummary& summary, const LocaleContext& context = LocaleContext::current());
    // The wake-ups' time and their true share.
    static std::string wakesValue(const NightSummary& summary, const LocaleContext& context = LocaleContext::current());
    static CauseRow causeRow(const NightSummary::Cause& cause, const LocaleContext& context = LocaleContext::current());
    static std::vector<NightSummary::Cause> shownCauses(const NightSummary& summary, bool showsAll);
};

} // namespace vantorel
