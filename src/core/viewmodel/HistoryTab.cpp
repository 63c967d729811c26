/*
 * Builds the history tab's journal from sessions ordered newest first. journal cuts the list to
 * the first page unless all are shown. entries interleaves each session with the gap to the next
 * older one, and each gap is then matched to a night from the sleep episodes. gapInputs later
 * pulls a gap's adapter wattage and night for its row, while layout, noteText and sinceText pick
 * the page state and its texts.
 */
#include "core/viewmodel/HistoryTab.h"

#include "core/analysis/NightRule.h"
#include "core/design/ClockFormatter.h"
#include "core/text/Strings.h"

namespace vantorel {

std::string HistoryTab::Entry::id() const {
    // The prefixes keep a session and a gap from sharing an id.
    if (const auto* s = session()) return "s-" + s->id;
    return "g-" + std::get<SessionGap>(item).id();
}

HistoryTab::Layout HistoryTab::layout(const std::vector<SessionSummary>& sessions,
                                      std::optional<Instant> journalSince) {
    // No sessions with a known journal start means the period is empty; with no start at all,
    // nothing was ever recorded.
    if (sessions.empty()) return journalSince ? Layout::emptyPeriod : Layout::firstRun;
    return Layout::full;
}

std::vector<HistoryTab::Entry> HistoryTab::entries(const std::vector<SessionSummary>& sessions,
                                                   const std::optional<SessionSummary>& following) {
    std::vector<Entry> out;
    for (std::size_t i = 0; i < sessions.size(); ++i) {
        out.push_back({sessions[i]});
        // The last visible session takes the first hidden one as its older neighbour, so its gap
        // still shows when the list is collapsed. With none, the oldest session gets no gap, and
        // SessionGap::between may also give none.
        const SessionSummary* older = i + 1 < sessions.size() ? &sessions[i + 1] : (following ? &*following : nullptr);
        if (!older) continue;
        if (auto gap = SessionGap::between(*older, sessions[i])) out.push_back({*gap});
    }
    return out;
}

HistoryTab::Journal HistoryTab::journal(const std::vector<SessionSummary>& sessions, bool showsAll,
                                        const std::vector<SleepEpisode>& sleepEpisodes) {
    Journal j;
    j.total = sessions.size();
    std::optional<SessionSummary> following;
    std::vector<SessionSummary> visible = sessions;
    // Example: with 5 sessions and not all shown, sessions 0–2 are visible, session 3 becomes
    // `following`, and at most three gaps follow.
    if (!showsAll && sessions.size() > firstPage) {
        visible.assign(sessions.begin(), sessions.begin() + firstPage);
        following = sessions[firstPage];
    }
    j.entries = entries(visible, following);
    bool anyGap = false;
    for (const auto& e : j.entries) anyGap = anyGap || e.gap();
    // The episodes are built only when the page has a gap.
    if (anyGap) {
        // Sorted once for every gap of the page.
        const NightSummary::Episodes episodes(sleepEpisodes);
        for (const auto& e : j.entries)
            if (const auto* gap = e.gap())
                if (auto night = NightRule::night(*gap, episodes)) j.nights.emplace(gap->id(), *night);
    }
    // This depends on the total count alone, so it stays true while every session is shown.
    j.showsExpandLink = sessions.size() > firstPage;
    return j;
}

HistoryTab::GapInputs HistoryTab::gapInputs(const SessionGap& gap, const Journal& journal,
                                            const std::vector<ChargeSummary>& charges) {
    GapInputs in;
    if (const auto charge = ChargeSummary::covering(gap.startedAt, gap.endedAt, charges))
        in.adapterWatts = charge->adapterWatts;
    if (const auto it = journal.nights.find(gap.id()); it != journal.nights.end()) in.night = it->second;
    return in;
}

std::optional<std::string> HistoryTab::noteText(const PeriodTotals& totals) {
    // No note unless at least one item was skipped.
    if (totals.skippedCount < 1) return std::nullopt;
    return Strings::statsHistoryNoteComposition(totals.skippedCount);
}

std::string HistoryTab::sinceText(Instant journalSince, const LocaleContext& context) {
    return Strings::statsHistorySince(ClockFormatter::dayMonthWide(journalSince, context));
}

} // namespace vantorel
