/*
 * Chooses the trailing chevron symbol for a row from interactivity, action and disclosure.
 */
#include "core/design/DSAppRow.h"

namespace vantorel {

std::optional<std::string> DSAppRow::chevron(bool hasAction) const {
    if (!isInteractive || (!hasAction && !disclosure)) return std::nullopt;
    // An action without a disclosure points right.
    if (!disclosure) return "chevron.right";
    return *disclosure == Disclosure::expanded ? "chevron.up" : "chevron.down";
}

} // namespace vantorel
