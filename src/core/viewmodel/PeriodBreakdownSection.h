#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/analysis/PeriodTotals.h"
#include "core/support/LocaleContext.h"

namespace vantorel {

// Where the period's time on battery went: two applications while
// collapsed, an "Other" row summing the rest, and the baseline row.
struct PeriodBreakdownSection {
    struct Row {
        std::optional<PeriodTotals::AppTotal> app{}; // none for the "Other" and baseline rows
        std::string symbol{};                        // for rows without an app
        std::string title{};
        std::string value{};
        std::string caption{};
        bool operator==(const Row&) const = default;
    };
    struct Content {
        std::string title{};
        std::vector<Row> apps{};
        bool hasOtherRow = false;
        bool showsCollapseLink = false;
        std::optional<Row> baseline{};
        bool operator==(const Content&) const = default;
    };

    static Content content(const PeriodTotals& totals, const std::string& periodTitle, bool showsAll,
                           const LocaleContext& context = LocaleContext::current());
};

} // namespace vantorel
