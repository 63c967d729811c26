#include "core/domain/AppActivity.h"

#include <algorithm>

namespace vantorel {

// Splits the windows into older and recent ones. No presence in the recent part means idle, and
// none in the older part means new. Anything else is ongoing, including fewer than three older
// windows.
AppActivity classifyAppActivity(const std::vector<bool>& presence, std::ptrdiff_t recentCount) {
    const auto count = static_cast<std::ptrdiff_t>(presence.size());
    if (recentCount < 1 || recentCount >= count) return AppActivity::ongoing;
    const auto split = presence.begin() + (count - recentCount);
    if (count - recentCount < 3) return AppActivity::ongoing;
    if (std::none_of(split, presence.end(), [](bool b) { return b; })) return AppActivity::idle;
    if (std::none_of(presence.begin(), split, [](bool b) { return b; })) return AppActivity::new_;
    return AppActivity::ongoing;
}

} // namespace vantorel
