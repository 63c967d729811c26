/*
 * Picks the fact the popover shows and records when each fact kind was last shown. popoverDidOpen
 * drops the current hold once the fact has been on screen for rotateAfterSeconds. fact then keeps
 * or replaces the held fact for the session epoch. noteShown stamps the first showing in the
 * preferences, and isBetter reads those stamps back when ranking candidates. The order on each
 * opening is popoverDidOpen, then fact, then noteShown on every redraw.
 */
#include "core/analysis/PopoverFactService.h"

#include <algorithm>

namespace vantorel {

std::string PopoverFactService::lastShownKey(PopoverFact::Kind kind) {
    return std::string(lastShownKeyPrefix) + std::string(PopoverFact::rawValue(kind));
}

void PopoverFactService::popoverDidOpen(Instant at) {
    openedAt_ = at;
    // Example: a fact shown at 10:00 and a reopening at 10:15 is 900 s apart, so the hold is
    // released. Clearing notedKind_ lets the next showing be recorded again.
    if (shownAt_ && at.secondsSince(*shownAt_) >= rotateAfterSeconds) {
        lockedFact_.reset();
        lockedEpoch_.reset();
        notedKind_.reset();
        shownAt_.reset();
    }
}

std::optional<PopoverFact> PopoverFactService::fact(std::optional<Instant> epoch,
                                                    const std::vector<PopoverFact>& available) {
    if (!epoch) return std::nullopt;
    // The held fact survives only for the same epoch and only while its kind is still among the
    // candidates; otherwise a fresh pick is made.
    if (lockedEpoch_ == epoch && lockedFact_) {
        const auto kind = lockedFact_->kind;
        // Held exactly as chosen, so the text does not move under the reader.
        if (std::any_of(available.begin(), available.end(), [&](const PopoverFact& f) { return f.kind == kind; }))
            return lockedFact_;
    }
    if (available.empty()) return std::nullopt;
    // A candidate replaces the current best only when isBetter is strictly true, so the result
    // does not depend on ties.
    const PopoverFact* best = &available.front();
    for (auto it = available.begin() + 1; it != available.end(); ++it)
        if (isBetter(*it, *best)) best = &*it;
    lockedEpoch_ = epoch;
    lockedFact_ = *best;
    return lockedFact_;
}

void PopoverFactService::noteShown(const PopoverFact& fact) {
    if (notedKind_ == fact.kind) return;
    notedKind_ = fact.kind;
    // A showing noted before any opening takes its instant from the clock.
    const Instant at = openedAt_.value_or(clock_.now());
    shownAt_ = at;
    defaults_.setInstant(lastShownKey(fact.kind), at);
}

std::optional<Instant> PopoverFactService::lastShown(PopoverFact::Kind kind) const {
    return defaults_.getInstant(lastShownKey(kind));
}

bool PopoverFactService::isBetter(const PopoverFact& candidate, const PopoverFact& best) const {
    const auto a = lastShown(candidate.kind);
    const auto b = lastShown(best.kind);
    // Never shown first, then least recently shown; the kind order settles the rest.
    if (a == b) return static_cast<int>(candidate.kind) < static_cast<int>(best.kind);
    if (!a) return true;
    if (!b) return false;
    return *a < *b;
}

} // namespace vantorel
