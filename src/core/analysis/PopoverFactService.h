#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/analysis/PopoverFact.h"
#include "core/support/Clock.h"
#include "core/support/Instant.h"
#include "core/support/Preferences.h"

namespace vantorel {

// Keeps the popover's fact steady: one fact per battery session, rotated to
// the least recently shown kind when the popover opens again 15 minutes or
// more after that fact was first shown. The hold is in memory only; when each
// kind was last shown is kept in the preferences. Main thread only.
class PopoverFactService {
public:
    static constexpr const char* lastShownKeyPrefix = "vantorel.fact.lastShown.";
    static constexpr double rotateAfterSeconds = 900;

    // The clock gives the instant of a showing noted before any opening.
    PopoverFactService(Preferences& defaults, const Clock& clock) : defaults_(defaults), clock_(clock) {}
    PopoverFactService(const PopoverFactService&) = delete;
    PopoverFactService& operator=(const PopoverFactService&) = delete;

    void popoverDidOpen(Instant at);
    // The epoch is the start of the battery session; candidates in order.
    std::optional<PopoverFact> fact(std::optional<Instant> epoch, const std::vector<PopoverFact>& available);
    // Called on every redraw that shows the fact; only its first showing is recorded.
    void noteShown(const PopoverFact& fact);

    static std::string lastShownKey(PopoverFact::Kind kind);

private:
    std::optional<Instant> lastShown(PopoverFact::Kind kind) const;
    bool isBetter(const PopoverFact& candidate, const PopoverFact& best) const;

    Preferences& defaults_;
    const Clock& clock_;
    std::optional<Instant> lockedEpoch_;
    std::optional<PopoverFact> lockedFact_;
    std::optional<Instant> shownAt_;
    std::optional<Instant> openedAt_;
    std::optional<PopoverFact::Kind> notedKind_;
};

} // namespace vantorel
