#pragma once

#include <string_view>

#include "core/text/ArgKind.h"

namespace vantorel {

// One piece of a parsed catalog text.
struct FormatToken {
    enum class Type { Literal, Percent, Argument, Plural };
    Type type = Type::Literal;
    std::string_view literal; // Literal only
    int index = 0;            // Argument: zero-based argument number
    ArgKind kind = ArgKind::Text;

    bool operator==(const FormatToken&) const = default;
};

} // namespace vantorel
