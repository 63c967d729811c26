#pragma once

#include "core/analysis/SessionGap.h"

namespace vantorel {

// A gap's charge change told as one of four stories.
struct ChargeStory {
    enum class Story { gained, drained, flat, unexplained };
    static Story of(const SessionGap& gap);
};

} // namespace vantorel
