/*
 * Implements the gate as a state machine. admit tracks a run of proposals that differ from the
 * confirmed answer and confirms the new answer only after time, stamp and charge checks. closeRun
 * ends a run without touching the confirmed answer or the last admit time.
 */
#include "core/domain/DeficitGate.h"

namespace vantorel {

void DeficitGate::closeRun() {
    changedAt.reset();
    stamps.clear();
    runStartCharge.reset();
}

bool DeficitGate::admit(bool proposal, Instant at, std::optional<Instant> measuredAt,
                        std::optional<double> chargePercent) {
    if (lastAdmitAt && at.secondsSince(*lastAdmitAt) > 25.0) {
        // A long silence restarts the run; the start charge is replaced below.
        changedAt.reset();
        stamps.clear();
    }
    lastAdmitAt = at;

    // A proposal that matches the confirmed answer ends any run.
    if (proposal == isConfirmed) {
        closeRun();
        return isConfirmed;
    }
    const Instant stamp = measuredAt.value_or(at);
    if (!changedAt) {
        changedAt = at;
        stamps = {stamp};
        runStartCharge = chargePercent;
        return isConfirmed;
    }
    stamps.insert(stamp);

    // Example: confirmed is false, and yes arrives at 0 s (stamp A, 50 %), 10 s (stamp B) and 20 s
    // (49 %). That is 20 s, two stamps and a falling charge, so the answer turns true.
    const bool heldLongEnough = at.secondsSince(*changedAt) >= 20.0 && stamps.size() >= 2;
    const bool chargeAgrees = !proposal || !runStartCharge || !chargePercent || *chargePercent < *runStartCharge;
    if (heldLongEnough && chargeAgrees) {
        isConfirmed = proposal;
        closeRun();
        return proposal;
    }
    return isConfirmed;
}

} // namespace vantorel
