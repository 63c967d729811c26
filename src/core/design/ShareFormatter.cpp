/*
 * Turns fractions, integer parts and rates into percent text. Each path builds a bare digit string
 * or marker, and withSign appends the catalog's gap and "%". parts and rateNumber take that suffix
 * off again and trim the gap. Non-finite input yields the dash, which carries no "%".
 */
#include "core/design/ShareFormatter.h"

#include <cmath>

#include "core/design/IcuNumbers.h"
#include "core/text/Strings.h"

namespace vantorel {
namespace {

const std::string kNoShareValue = "\u2014";

// floor(p) for a percentage p, except that a value within binary error of a
// whole number is that number: 0.29 × 100 is 28.999999999999996 and must
// read 29.
std::int64_t wholePercentDown(double p) {
    const double nearest = std::round(p);
    if (std::fabs(p - nearest) <= 1e-9) return static_cast<std::int64_t>(nearest);
    return static_cast<std::int64_t>(std::floor(p));
}

// Division rounded toward negative infinity instead of toward zero: -7 / 2 gives -4, not -3.
__int128 floorDiv(__int128 a, __int128 b) {
    __int128 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Drops ASCII white space, then no-break or narrow spaces at either end, so a number cut from its
// "%" comes back without the gap.
std::string trimmed(const std::string& s) {
    const auto begin = s.find_first_not_of(" \t\n\r\f\v");
    if (begin == std::string::npos) return {};
    const auto end = s.find_last_not_of(" \t\n\r\f\v");
    std::string out = s.substr(begin, end - begin + 1);
    // A translated gap may be a no-break space (U+00A0) or a narrow one (U+202F).
    for (const std::string space : {"\u00a0", "\u202f"}) {
        while (out.ends_with(space)) out.erase(out.size() - space.size());
        while (out.starts_with(space)) out.erase(0, space.size());
    }
    return out;
}

} // namespace

std::string ShareFormatter::percentGap() { return Strings::unitsPercentGap(); }

std::string ShareFormatter::withSign(const std::string& number) {
    std::string out = number;
    out += percentGap();
    out += '%';
    return out;
}

std::string ShareFormatter::percent(double fraction) {
    if (!std::isfinite(fraction)) return kNoShareValue;
    // Negatives read as 0 and anything above 1 as 1, so the result stays within 0…100. For
    // example, 0.004 becomes 0.4, floors to 0 and, being above 0, reads "<1%".
    const double x = fraction >= 0 ? std::min(fraction, 1.0) : 0.0;
    const auto n = wholePercentDown(x * 100);
    if (n == 0 && x > 0) return withSign("<1");
    return withSign(std::to_string(n));
}

NumberParts ShareFormatter::parts(double fraction) {
    const auto t = percent(fraction);
    if (t.ends_with("%")) return {trimmed(t.substr(0, t.size() - 1)), "%"};
    return {t, std::nullopt};
}

std::vector<std::string> ShareFormatter::distributed(std::span<const std::int64_t> values) {
    if (values.empty()) return {};
    __int128 total = 0;
    for (auto v : values) total += v;
    // A total below 1 gives a blank string for each entry, and that includes totals pulled to 0 or
    // below by negative values.
    if (total < 1) return std::vector<std::string>(values.size(), "");
    // Exact integer floors: no binary error can move a share down.
    std::vector<std::int64_t> floors;
    floors.reserve(values.size());
    __int128 sum = 0;
    for (auto v : values) {
        const auto f = floorDiv(static_cast<__int128>(v) * 100, total);
        floors.push_back(static_cast<std::int64_t>(f));
        sum += f;
    }
    // Example: {1, 1, 1} totals 3, floors to 33 each and sums to 99, so the first entry gets the
    // missing 1 and reads 34%.
    if (sum < 100) {
        std::size_t largest = 0;
        for (std::size_t i = 1; i < floors.size(); ++i)
            if (floors[i] > floors[largest]) largest = i;
        floors[largest] += static_cast<std::int64_t>(100 - sum);
    }
    std::vector<std::string> out;
    out.reserve(floors.size());
    for (auto f : floors) out.push_back(withSign(std::to_string(f)));
    return out;
}

std::string ShareFormatter::rate(double percent, const LocaleContext& context) {
    if (!std::isfinite(percent)) return kNoShareValue;
    // Only the magnitude is formatted, so -2.5 and 2.5 read alike; a failed format falls back to
    // "0".
    const auto text = IcuNumbers::format(std::fabs(percent), context.locale, IcuNumbers::Style::OneDigitUngrouped);
    return withSign(text ? *text : "0");
}

std::string ShareFormatter::rateNumber(double percent, const LocaleContext& context) {
    const auto t = rate(percent, context);
    if (t.ends_with("%")) return trimmed(t.substr(0, t.size() - 1));
    return t;
}

std::string ShareFormatter::signedPoints(double points) {
    if (!std::isfinite(points)) return "0";
    // Differences of percentages; anything beyond is clamped, never converted out of range.
    const double clamped = std::fmax(std::fmin(points, 1e15), -1e15);
    // std::round sends halves away from zero, so 2.5 reads +3 and -2.5 reads −3.
    const auto n = static_cast<std::int64_t>(std::round(clamped));
    if (n == 0) return "0";
    // Appended, not prepended: GCC 12 misreports "literal" + string at -O3.
    std::string out = n >= 1 ? "+" : "\u2212";
    out += std::to_string(n >= 1 ? n : -n);
    return out;
}

} // namespace vantorel
