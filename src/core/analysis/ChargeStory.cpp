/*
 * A rise is gained and no change is flat; a drop is drained when pointsPerHour is at most 2, else
 * unexplained.
 */
#include "core/analysis/ChargeStory.h"

namespace vantorel {

ChargeStory::Story ChargeStory::of(const SessionGap& gap) {
    const double delta = gap.chargeDeltaPoints();
    if (delta > 0) return Story::gained;
    if (delta == 0) return Story::flat;
    if (gap.pointsPerHour() <= 2) return Story::drained;
    return Story::unexplained;
}

} // namespace vantorel
