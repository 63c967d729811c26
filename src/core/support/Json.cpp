/*
 * Encodes and decodes JSON strictly. On the way out, non-finite floats become 0 before dumping, so
 * no number turns into null in the text. On the way in, the nesting depth is measured by scanning
 * the raw text before anything is parsed. The json_detail read overloads back jsonAs and the field
 * helpers; each returns false instead of throwing. The int32 and Instant readers go through the
 * int64 reader, so an integral double passes the same range checks as an integer.
 */
#include "core/support/Json.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/support/Log.h"

namespace vantorel {

double finiteOrZero(double value, std::string_view field) {
    if (std::isfinite(value)) return value;
    logger("Json")->warn("non-finite value in {} stored as 0", field);
    return 0.0;
}

std::size_t scrubNonFinite(Json& j) {
    std::size_t found = 0;
    if (j.is_number_float()) {
        // NaN and both infinities become 0.0; the count feeds dumpJson's warning.
        if (!std::isfinite(j.get<double>())) {
            j = 0.0;
            ++found;
        }
    } else if (j.is_structured()) {
        for (auto& child : j) found += scrubNonFinite(child);
    }
    return found;
}

std::string dumpJson(const Json& j) {
    // Scrubbing works on a copy, so the caller's value keeps its non-finite numbers.
    Json copy = j;
    if (const std::size_t n = scrubNonFinite(copy); n > 0)
        logger("Json")->warn("{} non-finite number(s) written as 0", n);
    // error_handler_t::replace swaps invalid UTF-8 bytes for U+FFFD instead of throwing.
    return copy.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Counted outside strings.
std::size_t jsonNestingDepth(std::string_view text, std::size_t limit) {
    std::size_t depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    // Brackets inside strings, including after an escaped quote, are not counted: `{"a":[1,"]"]}`
    // gives 2.
    for (const char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            // Returns as soon as the limit is passed, so an oversized text is not scanned to its
            // end.
            if (deepest > limit) return deepest;
        } else if ((c == ']' || c == '}') && depth > 0) --depth;
    }
    return deepest;
}

std::optional<Json> parseJson(std::string_view text) {
    if (jsonNestingDepth(text, kMaxJsonDepth) > kMaxJsonDepth) return std::nullopt;
    // With exceptions off, a parse error yields a discarded value instead of throwing.
    Json j = Json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded()) return std::nullopt;
    return j;
}

namespace json_detail {

bool read(const Json& v, bool& out, Tag<bool>) {
    if (!v.is_boolean()) return false;
    out = v.get<bool>();
    return true;
}

bool read(const Json& v, std::int64_t& out, Tag<std::int64_t>) {
    if (v.is_number_integer()) {
        // Unsigned values above INT64_MAX would wrap negative in get<int64_t>, so they are
        // refused.
        if (v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) return false;
        out = v.get<std::int64_t>();
        return true;
    }
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // The ±9.2e18 bound keeps the cast inside int64's range of about ±9.22e18; 3.0 reads as 3,
        // while 3.5 is refused.
        if (!std::isfinite(d) || d != std::floor(d) || d < -9.2e18 || d > 9.2e18) return false;
        out = static_cast<std::int64_t>(d);
        return true;
    }
    return false;
}

bool read(const Json& v, std::int32_t& out, Tag<std::int32_t>) {
    std::int64_t wide = 0;
    if (!read(v, wide, Tag<std::int64_t>{})) return false;
    if (wide < std::numeric_limits<std::int32_t>::min() || wide > std::numeric_limits<std::int32_t>::max())
        return false;
    out = static_cast<std::int32_t>(wide);
    return true;
}

bool read(const Json& v, double& out, Tag<double>) {
    if (!v.is_number()) return false;
    out = v.get<double>();
    return std::isfinite(out);
}

bool read(const Json& v, std::string& out, Tag<std::string>) {
    if (!v.is_string()) return false;
    out = v.get<std::string>();
    return true;
}

bool read(const Json& v, Instant& out, Tag<Instant>) {
    std::int64_t ms = 0;
    if (!read(v, ms, Tag<std::int64_t>{})) return false;
    const auto instant = Instant::fromDecodedMillis(ms);
    if (!instant) return false;
    out = *instant;
    return true;
}

bool read(const Json& v, std::vector<std::string>& out, Tag<std::vector<std::string>>) {
    if (!v.is_array()) return false;
    out.clear();
    for (const auto& item : v) {
        if (!item.is_string()) return false;
        out.push_back(item.get<std::string>());
    }
    return true;
}

} // namespace json_detail
} // namespace vantorel
