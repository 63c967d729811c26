/*
 * Declares the period page's static helpers and the text row for one run.
 */
#pragma once

#include <string>
#include <vector>

#include "core/analysis/AppPeriodHistory.h"
#include "core/support/Instant.h"
#include "core/support/LocaleContext.h"
#include "core/viewmodel/TileContent.h"

namespace vantorel {

// One application across the history period: its cost, share and runs.
struct AppPeriodPage {
    // Title is the day label, value the time spent, caption the share percent, and subtitle the
    // session's time range.
    struct RunRow {
        std::string title{};
        std::string value{};
        std::string caption{};
        std::string subtitle{};
        bool operator==(const RunRow&) const = default;
    };

    static std::vector<TileContent> tiles(const AppPeriodHistory& history,
                                          const LocaleContext& context = LocaleContext::current());
    static std::vector<AppPeriodHistory::Appearance> shownAppearances(const AppPeriodHistory& history, bool showsAll);
    static RunRow row(const AppPeriodHistory::Appearance& appearance, Instant now,
                      const LocaleContext& context = LocaleContext::current());
};

} // namespace vantorel
