#pragma once

#include <cstddef>
#include <vector>

namespace vantorel {

// How an application group behaved across the windows of a period.
enum class AppActivity { new_, idle, ongoing };

// presence: one entry per window in time order, true when the group had
// energy in it; recentCount: how many of the newest windows are recent.
AppActivity classifyAppActivity(const std::vector<bool>& presence, std::ptrdiff_t recentCount);

} // namespace vantorel
