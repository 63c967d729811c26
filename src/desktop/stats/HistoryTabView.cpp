/*
 * Builds the history tab and refreshes it from each snapshot while rebuilding as little as it can.
 * The constructor lays out a picker slot, an empty-state slot and a full panel holding totals,
 * breakdown, journal and note, and forwards the journal's and breakdown's activations to the
 * page's actions. apply remakes the period's sessions and totals only when the sessions, the
 * period, its day count or the in-period count change, and bumps generation_ when it does.
 * applyJournal then rebuilds the journal rows only when that generation, the show-all choice, the
 * sleep episodes or the charges differ; otherwise it only moves the clock. The expand link changes
 * show-all through setShowsAll and showJournal.
 */
#include "desktop/platform/QtText.h"
#include "desktop/stats/HistoryTabView.h"

#include <QVBoxLayout>

#include <algorithm>

#include "core/text/Strings.h"
#include "core/viewmodel/HistoryTab.h"
#include "core/viewmodel/PeriodTotalsSection.h"
#include "core/viewmodel/StatsOverview.h"
#include "desktop/design/DSEmptyState.h"
#include "desktop/design/DSExpandLink.h"
#include "desktop/design/DSInlineSegmented.h"
#include "desktop/design/DSListHeadView.h"
#include "desktop/stats/JournalListView.h"
#include "desktop/stats/PeriodBreakdownView.h"
#include "desktop/stats/StatsPageKit.h"
#include "desktop/stats/StatsSlot.h"

namespace vantorel {

namespace {

using Kit = StatsPageKit;

// Lowers letters byte by byte; the cast to unsigned char keeps every value in the range
// std::tolower accepts, so bytes above 127 never reach it as negative numbers.
std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The picker's identity for its slot: only the since text, with the first-run flag paired in by
// apply. The period is left out, so choosing a period keeps the same picker.
struct PickerKey {
    std::optional<std::string> since{};
    bool operator==(const PickerKey&) const = default;
};

} // namespace

HistoryTabView::HistoryTabView(StatsPages::Actions actions, bool journalShowsAll, QWidget* parent)
    : StatsPageView(parent), actions_(std::move(actions)), showsAll_(journalShowsAll) {
    auto* column = Kit::page(this);
    picker_ = new StatsSlot;
    empty_ = new StatsSlot;
    full_ = new QWidget;
    auto* full = new QVBoxLayout(full_);
    full->setContentsMargins(0, 0, 0, 0);
    full->setSpacing(Kit::pageSpacing);
    totalsSlot_ = new StatsSlot;
    // The breakdown's callbacks hold copies of the action functions and test them at call time, so
    // an empty action makes a press do nothing.
    breakdown_ = new PeriodBreakdownView(
        {.openApp =
             [open = actions_.openPeriodApp](const PeriodTotals::AppTotal& app) {
                 if (open) open(app.name);
             },
         .openMethodology =
             [open = actions_.openMethodology](MethodologyTopic topic) {
                 if (open) open(topic);
             },
         .withMotion = [this](const std::function<void()>& change) { withContentMotion(change); }});
    breakdown_->setObjectName(QStringLiteral("breakdown"));
    journalCaption_ = new StatsSlot;
    journal_ = new JournalListView;
    journal_->setObjectName(QStringLiteral("journal"));
    QObject::connect(journal_, &JournalListView::sessionActivated, this, [this](const SessionSummary& session) {
        if (actions_.openSession) actions_.openSession(session);
    });
    QObject::connect(journal_, &JournalListView::nightActivated, this,
                     [this](const SessionGap& gap, const NightSummary& night) {
                         if (actions_.openNight) actions_.openNight(gap, night);
                     });
    // The link starts with a total of 0 and the initial show-all state; apply later sets its real
    // total and visibility.
    link_ = new DSExpandLink(0, showsAll_);
    link_->setObjectName(QStringLiteral("journal-link"));
    QObject::connect(link_, &DSExpandLink::expandedChanged, this, [this](bool on) { setShowsAll(on); });
    auto* journalSection = Kit::stack({journalCaption_, journal_, link_});
    note_ = new StatsSlot;
    for (QWidget* w : {static_cast<QWidget*>(totalsSlot_), static_cast<QWidget*>(breakdown_), journalSection,
                       static_cast<QWidget*>(note_)})
        full->addWidget(w);
    // The trailing stretch keeps picker, empty state and full panel at the top when the content is
    // short.
    column->addWidget(picker_);
    column->addWidget(empty_);
    column->addWidget(full_);
    column->addStretch(1);
}

void HistoryTabView::setShowsAll(bool on) {
    // An unchanged value returns before any content motion starts.
    if (on == showsAll_) return;
    withContentMotion([&] { showJournal(on); });
}

void HistoryTabView::showJournal(bool on) {
    showsAll_ = on;
    link_->setExpanded(on);
    // Before the first apply there are no period sessions: only the flag and the link change, and
    // apply builds the journal later from showsAll_.
    if (!haveSessions_) return;
    // The journal over the sessions already in hand.
    const auto journal = HistoryTab::journal(inPeriod_, showsAll_, sleepEpisodes_);
    // Recording the choice here stops the next applyJournal from rebuilding the same rows;
    // charges, running session and clock are carried over from the journal's last values.
    journalShowsAll_ = showsAll_;
    journal_->setJournal(journal, journal_->charges(), journal_->runningSessionID(), journal_->now());
}

void HistoryTabView::apply(const Inputs& in) {
    const auto& s = in.snapshot;
    // The period's sessions change with the journal, the period, or the
    // clock crossing a session's start out of it (the count drops).
    const auto start = in.period.start(s.now);
    // Counts sessions started at or after the period's start; a period with no start counts every
    // session. Example: sessions on the 1st, 10th and 20th with a start on the 5th give 2.
    const std::size_t count =
        start ? static_cast<std::size_t>(std::count_if(s.sessions.begin(), s.sessions.end(),
                                                       [&](const SessionSummary& x) { return x.startedAt >= *start; }))
              : s.sessions.size();
    const int days = in.period.days(s.sessionsSince, s.now);
    // The first call, or any difference in these inputs, remakes the in-period list and totals and
    // bumps generation_, which applyJournal compares to know its rows are stale.
    if (!haveSessions_ || in.period != period_ || days != days_ || count != inPeriodCount_ || s.sessions != sessions_) {
        sessions_ = s.sessions;
        period_ = in.period;
        days_ = days;
        inPeriodCount_ = count;
        inPeriod_ = StatsOverview::sessionsInPeriod(s.sessions, in.period, s.now);
        totals_ = PeriodTotals::make(inPeriod_, days);
        haveSessions_ = true;
        ++generation_;
    }

    const auto layout = HistoryTab::layout(inPeriod_, s.sessionsSince);
    const std::string periodTitle = lowered(in.period.title());
    // The picker stays while the page does: choosing a period moves its
    // selection, the rest of the page follows.
    PickerKey picker;
    // The since text is part of the picker key, so a new sessionsSince value gives a new picker.
    if (s.sessionsSince) picker.since = HistoryTab::sinceText(*s.sessionsSince);
    picker_->show(std::pair(layout == HistoryTab::Layout::firstRun, picker), [&]() -> QWidget* {
        // Cleared first so periodPicker_ only ever points at a picker this builder made, and stays
        // null in the first-run layout.
        periodPicker_ = nullptr;
        if (layout == HistoryTab::Layout::firstRun) return nullptr;
        std::vector<DSInlineSegmented::Option> options;
        for (const auto& p : StatsPeriod::allCases()) options.push_back({static_cast<int>(p.value), q(p.title())});
        periodPicker_ = new DSInlineSegmented(options, static_cast<int>(in.period.value));
        periodPicker_->setObjectName(QStringLiteral("period-picker"));
        periodPicker_->setAccessibleName(q(Strings::statsPeriodSummary()));
        // The connection belongs to the picker and holds a copy of choosePeriod; the chosen
        // option's value is turned back into a StatsPeriod case.
        QObject::connect(periodPicker_, &DSInlineSegmented::selectionChanged, periodPicker_,
                         [choose = actions_.choosePeriod](const QVariant& v) {
                             if (choose) choose(StatsPeriod{static_cast<StatsPeriod::Case>(v.toInt())});
                         });
        std::vector<QWidget*> parts{
            new DSListHeadView(q(Strings::statsPeriodSummary()), std::nullopt, {}, periodPicker_)};
        if (picker.since) {
            auto* since = Kit::subtitle(*picker.since);
            since->setContentsMargins(3, 0, 3, 0);
            parts.push_back(since);
        }
        return Kit::stack(parts, 2);
    });
    // A kept picker is moved to the current period here, since the key ignores the period;
    // comparing first avoids setting an unchanged selection.
    if (periodPicker_ && periodPicker_->selection().toInt() != static_cast<int>(in.period.value))
        periodPicker_->setSelection(static_cast<int>(in.period.value));
    // The empty slot is keyed on the layout: first run and an empty period each get an empty
    // state, and the full layout puts nothing there.
    empty_->show(layout, [&]() -> QWidget* {
        switch (layout) {
        case HistoryTab::Layout::firstRun:
            return new DSEmptyState(QStringLiteral("bolt.slash"), q(Strings::statsSessionsEmpty()),
                                    q(Strings::statsSessionsEmptyDetail()));
        case HistoryTab::Layout::emptyPeriod:
            return new DSEmptyState(QStringLiteral("bolt.slash"), q(Strings::statsPeriodNoSessions()),
                                    q(Strings::statsSessionsEmptyDetail()));
        case HistoryTab::Layout::full: break;
        }
        return nullptr;
    });
    full_->setVisible(layout == HistoryTab::Layout::full);
    // Totals, breakdown, journal and note are only filled in the full layout.
    if (layout != HistoryTab::Layout::full) return;

    totalsSlot_->show(PeriodTotalsSection::tiles(totals_), [&] { return Kit::tiles(PeriodTotalsSection::tiles(totals_)); });
    breakdown_->setTotals(totals_, periodTitle);
    journalCaption_->show(periodTitle, [&] { return Kit::caps(Strings::statsJournalTitlePeriod(periodTitle)); });
    journal_->setAccessibleName(q(Strings::statsJournalTitlePeriod(periodTitle)));
    applyJournal(s);
    link_->setTotal(static_cast<int>(inPeriod_.size()));
    link_->setExpanded(showsAll_);
    // The link shows only when the period has more sessions than HistoryTab::firstPage.
    link_->setVisible(inPeriod_.size() > HistoryTab::firstPage);
    const auto note = HistoryTab::noteText(totals_);
    // A missing note leaves the note slot empty.
    note_->show(note, [&]() -> QWidget* { return note ? Kit::footnote(*note) : nullptr; });
}

void HistoryTabView::applyJournal(const StatsSnapshot& s) {
    // The first call always rebuilds, as do a new generation, a changed show-all choice, different
    // sleep episodes, or charges that differ from those the journal holds.
    const bool rebuild = !haveJournal_ || journalGeneration_ != generation_ || journalShowsAll_ != showsAll_ ||
                         s.sleepEpisodes != sleepEpisodes_ || s.charges != journal_->charges();
    if (rebuild) {
        haveJournal_ = true;
        journalGeneration_ = generation_;
        journalShowsAll_ = showsAll_;
        sleepEpisodes_ = s.sleepEpisodes;
        journal_->setJournal(HistoryTab::journal(inPeriod_, showsAll_, sleepEpisodes_), s.charges,
                             s.runningSessionID, s.now);
        return;
    }
    // The same rows: only a running session's row follows the clock.
    journal_->setClock(s.runningSessionID, s.now);
}

} // namespace vantorel
