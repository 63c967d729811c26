#pragma once

#include <optional>
#include <vector>

#include "core/analysis/PeriodTotals.h"
#include "core/domain/SleepEpisode.h"
#include "desktop/stats/StatsPageView.h"
#include "desktop/stats/StatsPages.h"

namespace vantorel {

class DSExpandLink;
class DSInlineSegmented;
class JournalListView;
class PeriodBreakdownView;
class StatsSlot;

// The history tab: the period picker, the period's totals and breakdown,
// the journal of its sessions with the gaps between them, and the note on
// sessions left out. A snapshot that brings the same sessions leaves the
// journal as it is; only a running session's row follows the clock.
class HistoryTabView final : public StatsPageView {
    Q_OBJECT
public:
    HistoryTabView(StatsPages::Actions actions, bool journalShowsAll = false, QWidget* parent = nullptr);

    void apply(const Inputs& inputs) override;

    JournalListView* journal() const { return journal_; }
    PeriodBreakdownView* breakdown() const { return breakdown_; }
    bool journalShowsAll() const { return showsAll_; }

private:
    void setShowsAll(bool on);
    void showJournal(bool on);
    void applyJournal(const StatsSnapshot& s);

    StatsPages::Actions actions_;
    bool showsAll_;

    // The sessions of the period and their totals, made again only when the
    // sessions, the period or its day count change.
    std::vector<SessionSummary> sessions_;
    StatsPeriod period_{StatsPeriod::month};
    int days_ = -1;
    std::size_t inPeriodCount_ = 0;
    bool haveSessions_ = false;
    std::vector<SessionSummary> inPeriod_;
    PeriodTotals totals_{};
    std::uint64_t generation_ = 0;

    // What the journal was last built from.
    std::uint64_t journalGeneration_ = 0;
    bool journalShowsAll_ = false;
    std::vector<SleepEpisode> sleepEpisodes_;
    bool haveJournal_ = false;

    StatsSlot* picker_;
    DSInlineSegmented* periodPicker_ = nullptr;
    StatsSlot* empty_;
    QWidget* full_;
    StatsSlot* totalsSlot_;
    PeriodBreakdownView* breakdown_;
    StatsSlot* journalCaption_;
    JournalListView* journal_;
    DSExpandLink* link_;
    StatsSlot* note_;
};

} // namespace vantorel
