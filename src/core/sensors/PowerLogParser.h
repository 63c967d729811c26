#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/domain/SleepEpisode.h"

namespace vantorel {

// Turns power-management log text into sleep episodes, giving a scheduled
// dark wake the component that asked for it. Lines that are too long, not
// UTF-8 or not rows are skipped; nothing is copied per line, so memory grows
// only with the rows found.
struct PowerLogParser {
    // Longer lines are not rows of this log.
    static constexpr std::size_t kMaxLineBytes = 64 * 1024;

    // Episodes in the order of their rows.
    static std::vector<SleepEpisode> episodes(std::string_view text);
    // The wake reason of a row's rest text.
    static SleepEpisode::WakeReason reason(std::string_view rest);
};

} // namespace vantorel
