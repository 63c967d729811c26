/*
 * Finds where a recommendation card's highlighted phrase sits in its title.
 */
#include "core/design/DSRecCard.h"

namespace vantorel {

std::optional<DSRecCard::Range> DSRecCard::highlightRange(const std::string& title,
                                                          const std::optional<std::string>& phrase) {
    // An empty phrase would match at offset 0, so it is treated as no highlight.
    if (!phrase || phrase->empty()) return std::nullopt;
    const auto at = title.find(*phrase);
    if (at == std::string::npos) return std::nullopt;
    return Range{at, phrase->size()};
}

} // namespace vantorel
