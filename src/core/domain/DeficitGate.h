#pragma once

#include <optional>
#include <set>

#include "core/support/Instant.h"

namespace vantorel {

// Debounces "on mains but still draining": a change of the confirmed answer
// needs the proposal to hold for 20 s across two distinct gauge stamps, and a
// change to yes also needs the charge to have fallen.
struct DeficitGate {
    std::optional<Instant> changedAt{}; // start of the current run of differing proposals
    std::set<Instant> stamps{};         // distinct gauge stamps seen during the run
    std::optional<Instant> lastAdmitAt{};
    std::optional<double> runStartCharge{};
    bool isConfirmed = false;

    // Admits one proposal with the reading's instant, its gauge stamp and its
    // charge in percent; returns the confirmed answer after it.
    bool admit(bool proposal, Instant at, std::optional<Instant> measuredAt, std::optional<double> chargePercent);

    bool operator==(const DeficitGate&) const = default;

private:
    void closeRun();
};

} // namespace vantorel
