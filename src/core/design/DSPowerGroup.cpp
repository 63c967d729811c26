/*
 * Builds the head row of an expandable power group, with a chevron only when the group can open.
 */
#include "core/design/DSPowerGroup.h"

namespace vantorel {

DSAppRow DSPowerGroup::row() const {
    DSAppRow r;
    r.icon = DSAppIcon::symbol(symbol);
    r.iconTone = keyTone;
    r.title = title;
    r.value = value;
    r.unit = unit;
    r.valueTint = valueTint;
    // A group that cannot open leaves disclosure unset.
    if (canExpand) r.disclosure = isExpanded ? DSAppRow::Disclosure::expanded : DSAppRow::Disclosure::collapsed;
    return r;
}

} // namespace vantorel
