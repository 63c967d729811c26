#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/analysis/NightSummary.h"
#include "core/analysis/PeriodTotals.h"
#include "core/analysis/SessionGap.h"
#include "core/domain/ChargeSummary.h"
#include "core/domain/SessionSummary.h"
#include "core/domain/SleepEpisode.h"
#include "core/support/Instant.h"
#include "core/support/LocaleContext.h"

namespace vantorel {

// The history tab's journal: sessions newest first, each followed by the
// gap before it, collapsed to three sessions; which page state shows; and
// the nights and adapters the gap rows need.
struct HistoryTab {
    static constexpr std::size_t firstPage = 3;

    struct Entry {
        std::variant<SessionSummary, SessionGap> item;
        std::string id() const;
        const SessionSummary* session() const { return std::get_if<SessionSummary>(&item); }
        const SessionGap* gap() const { return std::get_if<SessionGap>(&item); }
        bool operator==(const Entry&) const = default;
    };

    enum class Layout { firstRun, emptyPeriod, full };

    // What a gap row is given besides its gap.
    struct GapInputs {
        std::optional<std::int64_t> adapterWatts{};
        std::optional<NightSummary> night{};
        bool operator==(const GapInputs&) const = default;
    };

    struct Journal {
        std::vector<Entry> entries{};
        std::map<std::string, NightSummary> nights{}; // by gap id, first one kept
        bool showsExpandLink = false;
        std::size_t total = 0;
    };

    static Layout layout(const std::vector<SessionSummary>& sessions, std::optional<Instant> journalSince);
    static std::vector<Entry> entries(const std::vector<SessionSummary>& sessions,
                                      const std::optional<SessionSummary>& following);
    static Journal journal(const std::vector<SessionSummary>& sessions, bool showsAll,
                           const std::vector<SleepEpisode>& sleepEpisodes);
    static GapInputs gapInputs(const SessionGap& gap, const Journal& journal,
                               const std::vector<ChargeSummary>& charges);
    static std::optional<std::string> noteText(const PeriodTotals& totals);
    static std::string sinceText(Instant journalSince, const LocaleContext& context = LocaleContext::current());
};

} // namespace vantorel
