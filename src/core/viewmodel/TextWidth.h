#pragma once

#include <string>

namespace vantorel {

// The width a line of text takes in the popover's footnote style, in points.
// The desktop side measures with the font; tests give fixed advances.
class TextWidth {
public:
    virtual ~TextWidth() = default;
    virtual double width(const std::string& text) const = 0;
};

} // namespace vantorel
