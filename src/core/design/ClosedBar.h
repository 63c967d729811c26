#pragma once

namespace vantorel {

// A two-segment bar rounded to half watts: the part, the rest to the whole,
// and their sum, so the shown halves always add up.
struct ClosedBar {
    double part = 0;
    double rest = 0;
    double total = 0;

    bool operator==(const ClosedBar&) const = default;
};

} // namespace vantorel
