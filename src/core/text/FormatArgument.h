#pragma once

#include <cstdint>

#include "core/text/ArgKind.h"
#include "core/text/TextArg.h"

namespace vantorel {

// One argument handed to a catalog text, tagged with its kind.
struct FormatArgument {
    ArgKind kind = ArgKind::Text;
    TextArg text{std::string_view()};
    std::int64_t integer = 0;
    double real = 0;

    static FormatArgument ofText(TextArg t) { return FormatArgument{ArgKind::Text, t, 0, 0}; }
    static FormatArgument ofInteger(std::int64_t v) { return FormatArgument{ArgKind::Integer, TextArg(std::string_view()), v, 0}; }
    static FormatArgument ofReal(double v) { return FormatArgument{ArgKind::Real, TextArg(std::string_view()), 0, v}; }
};

} // namespace vantorel
