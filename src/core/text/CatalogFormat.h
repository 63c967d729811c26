#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/text/ArgKind.h"
#include "core/text/FormatToken.h"

namespace vantorel {

// The specifiers a catalog text may hold, and nothing else:
//   "%@", "%1$@".."%9$@"  text        "%d", "%1$d".."%9$d"  integer
//   "%.1f"                real        "%%"                  a percent sign
//   "%#@count@"           the plural variable (plural texts only)
// Catalog texts are never handed to printf; this is the whole grammar.
struct CatalogFormat {
    // Tokens of a text, or nothing when it holds any other "%" sequence or
    // mixes numbered and unnumbered specifiers.
    static std::optional<std::vector<FormatToken>> parse(std::string_view format);

    // True when every specifier names an argument of the right kind and every
    // argument is used. A plural text must hold "%#@count@" exactly once and
    // take one integer.
    static bool validate(std::string_view format, std::span<const ArgKind> kinds, bool plural);

    // A plural variant: only the count ("%d", "%1$d") and "%%"; it may leave
    // the number out ("full charges").
    static bool validateVariant(std::string_view variant);
};

} // namespace vantorel
