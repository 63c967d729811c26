/*
 * Chooses a statistics row's chevron column and how far the value sits from the trailing edge.
 */
#include "core/design/DSWindowRow.h"

namespace vantorel {

DSWindowRow::Chevron DSWindowRow::chevron(bool hasAction, std::optional<DSAppRow::Disclosure> disclosure,
                                          bool reservesChevron) {
    // With neither an action nor a reserved column there is no column, even when a disclosure is
    // set.
    if (!hasAction && !reservesChevron) return Chevron::none;
    // A disclosure takes precedence over the plain "›" action chevron.
    if (disclosure) return *disclosure == DSAppRow::Disclosure::expanded ? Chevron::up : Chevron::down;
    return hasAction ? Chevron::next : Chevron::blank;
}

double DSWindowRow::trailingInset(Chevron chevron) {
    // The column adds 12 + 6 + 11 = 29 points, and without it the inset is just the 12-point
    // padding.
    return chevron == Chevron::none ? paddingX : paddingX + chevronWidth + spacing;
}

} // namespace vantorel
