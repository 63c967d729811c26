/*
 * Tokenizes catalog texts by scanning for '%' and matching the fixed set of specifiers, then
 * checks the tokens against an entry's argument kinds. Literal tokens are views into the input, so
 * the text must outlive the tokens.
 */
#include "core/text/CatalogFormat.h"

namespace vantorel {

std::optional<std::vector<FormatToken>> CatalogFormat::parse(std::string_view f) {
    std::vector<FormatToken> tokens;
    bool numbered = false, unnumbered = false;
    int sequential = 0;
    std::size_t literalStart = 0;
    // Emits the run of plain text since the last specifier, if there is one; it is called before
    // each '%' and once at the end.
    auto flush = [&](std::size_t end) {
        if (end > literalStart)
            tokens.push_back({FormatToken::Type::Literal, f.substr(literalStart, end - literalStart), 0, ArgKind::Text});
    };
    std::size_t i = 0;
    while (i < f.size()) {
        if (f[i] != '%') {
            ++i;
            continue;
        }
        flush(i);
        const std::string_view rest = f.substr(i);
        auto argument = [&](ArgKind kind, int index, std::size_t length) {
            tokens.push_back({FormatToken::Type::Argument, {}, index, kind});
            i += length;
        };
        if (rest.starts_with("%%")) {
            tokens.push_back({FormatToken::Type::Percent, {}, 0, ArgKind::Text});
            i += 2;
        } else if (rest.starts_with("%#@count@")) {
            tokens.push_back({FormatToken::Type::Plural, {}, 0, ArgKind::Integer});
            i += 9;
        } else if (rest.starts_with("%@")) {
            unnumbered = true;
            argument(ArgKind::Text, sequential++, 2);
        } else if (rest.starts_with("%d")) {
            unnumbered = true;
            argument(ArgKind::Integer, sequential++, 2);
        } else if (rest.starts_with("%.1f")) {
            unnumbered = true;
            argument(ArgKind::Real, sequential++, 4);
        } else if (rest.size() >= 4 && rest[1] >= '1' && rest[1] <= '9' && rest[2] == '$' &&
                   (rest[3] == '@' || rest[3] == 'd')) {
            numbered = true;
            argument(rest[3] == '@' ? ArgKind::Text : ArgKind::Integer, rest[1] - '1', 4);
        } else {
            // Any other '%' sequence, such as "%s", "%5d" or a trailing '%', makes the whole text
            // invalid.
            return std::nullopt;
        }
        literalStart = i;
    }
    flush(f.size());
    // Mixing is checked after the whole scan, so "%@ %1$d" fails whichever specifier comes first.
    if (numbered && unnumbered) return std::nullopt;
    return tokens;
}

bool CatalogFormat::validate(std::string_view format, std::span<const ArgKind> kinds, bool plural) {
    const auto tokens = parse(format);
    if (!tokens) return false;
    std::vector<bool> used(kinds.size(), false);
    int plurals = 0;
    for (const auto& t : *tokens) {
        if (t.type == FormatToken::Type::Plural) {
            ++plurals;
            // The plural variable carries argument 0, so it counts as using that argument.
            if (!used.empty()) used[0] = true;
        } else if (t.type == FormatToken::Type::Argument) {
            // A specifier may repeat an argument; only unknown indices and kind mismatches fail.
            if (t.index < 0 || static_cast<std::size_t>(t.index) >= kinds.size()) return false;
            if (kinds[static_cast<std::size_t>(t.index)] != t.kind) return false;
            used[static_cast<std::size_t>(t.index)] = true;
        }
    }
    if (plural) {
        // The count reaches the text only through the variable.
        if (plurals != 1 || kinds.size() != 1 || kinds[0] != ArgKind::Integer) return false;
        for (const auto& t : *tokens)
            if (t.type == FormatToken::Type::Argument) return false;
    } else if (plurals != 0) {
        return false;
    }
    for (bool u : used)
        if (!u) return false;
    return true;
}

bool CatalogFormat::validateVariant(std::string_view variant) {
    const auto tokens = parse(variant);
    if (!tokens) return false;
    for (const auto& t : *tokens) {
        if (t.type == FormatToken::Type::Plural) return false;
        // Only argument 0 as an integer is allowed, so "%@", "%.1f" and "%2$d" are rejected.
        if (t.type == FormatToken::Type::Argument && (t.index != 0 || t.kind != ArgKind::Integer)) return false;
    }
    return true;
}

} // namespace vantorel
