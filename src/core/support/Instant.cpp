/*
 * Converts between millisecond Instants and calendar fields in proleptic Gregorian UTC, and
 * formats and parses three text forms. Day counts come from the civil-date routines below, and
 * civilFromInstant and instantFromCivil split or join the time of day around them. Every formatter
 * goes through civilFromInstant. Both parsers share one strict parser that accepts only UTC.
 */
#include "core/support/Instant.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace vantorel {
namespace {

// Days from 1970-01-01 for a proleptic Gregorian date (H. Hinnant's algorithm).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // January and February are counted as the end of the previous year, so a leap day falls last
    // and the day of year needs no leap test.
    y -= m <= 2;
    // Subtracting 399 makes the division round a negative year down, so year -1 falls in era -1,
    // not 0.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t yy = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

// Accepts fixed-width digits only, with no sign or space. out is left untouched on failure.
bool digits(std::string_view s, std::size_t pos, std::size_t n, int& out) {
    if (pos + n > s.size()) return false;
    int v = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const char c = s[pos + i];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    return true;
}

// Shared parser: date, separator (' ' or 'T'), time, optional fraction, optional zone.
std::optional<Instant> parse(std::string_view s, bool requireZone) {
    CivilTime c{};
    // digits checks its own bounds, so reading the year before the size test cannot run past short
    // text; size < 19 then guards the fixed indexes.
    if (!digits(s, 0, 4, c.year) || s.size() < 19 || s[4] != '-' || !digits(s, 5, 2, c.month) || s[7] != '-' ||
        !digits(s, 8, 2, c.day) || (s[10] != ' ' && s[10] != 'T') || !digits(s, 11, 2, c.hour) || s[13] != ':' ||
        !digits(s, 14, 2, c.minute) || s[16] != ':' || !digits(s, 17, 2, c.second))
        return std::nullopt;
    std::size_t pos = 19;
    c.millisecond = 0;
    if (pos < s.size() && s[pos] == '.') {
        ++pos;
        std::size_t n = 0;
        int ms = 0;
        while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
            // Only the first three fraction digits count, and the rest are skipped, not rounded.
            // For example, '.1239' gives 123 ms and '.5' is scaled to 500.
            if (n < 3) ms = ms * 10 + (s[pos] - '0');
            ++n;
            ++pos;
        }
        // An empty fraction, or one of more than nine digits, fails.
        if (n == 0 || n > 9) return std::nullopt;
        for (std::size_t k = n; k < 3; ++k) ms *= 10;
        c.millisecond = ms;
    }
    if (pos == s.size()) {
        if (requireZone) return std::nullopt;
    } else if (s.substr(pos) != "Z" && s.substr(pos) != "+00:00") {
        return std::nullopt;
    }
    // Second 60 passes, and day 31 passes for any month; the conversion carries either one into
    // the next minute or month.
    if (c.year < 1 || c.month < 1 || c.month > 12 || c.day < 1 || c.day > 31 || c.hour > 23 || c.minute > 59 ||
        c.second > 60)
        return std::nullopt;
    // "9999-12-31 23:59:60" or a 31st of a short month may still roll past the end.
    return Instant::fromDecodedMillis(instantFromCivil(c).millis());
}

} // namespace

Instant Instant::fromSeconds(double s) {
    if (!std::isfinite(s)) return Instant();
    const double ms = std::round(s * 1000.0);
    // Beyond about ±9.2e18 ms the cast to int64 would overflow, so a default Instant is returned,
    // as for non-finite input.
    if (ms > 9.2e18 || ms < -9.2e18) return Instant();
    return Instant(static_cast<std::int64_t>(ms));
}

Instant Instant::fromTimePoint(std::chrono::system_clock::time_point tp) {
    return Instant(std::chrono::duration_cast<std::chrono::milliseconds>(tp.time_since_epoch()).count());
}

std::chrono::system_clock::time_point Instant::timePoint() const {
    using Clock = std::chrono::system_clock;
    // Clamped one millisecond inside the range system_clock can hold, so the conversion back to
    // its duration stays in range.
    constexpr auto lowest = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::duration::min()).count() + 1;
    constexpr auto highest = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::duration::max()).count() - 1;
    const auto ms = std::clamp<std::int64_t>(ms_, lowest, highest);
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(std::chrono::milliseconds(ms)));
}

Instant Instant::addingSeconds(double seconds) const {
    if (!std::isfinite(seconds)) return *this;
    const double delta = std::round(seconds * 1000.0);
    std::int64_t sum = 0;
    // An addition that would overflow saturates at the int64 end in the direction of delta.
    if (std::abs(delta) >= 9.2e18 || __builtin_add_overflow(ms_, static_cast<std::int64_t>(delta), &sum))
        return Instant(delta > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min());
    return Instant(sum);
}

CivilTime civilFromInstant(Instant i) {
    const std::int64_t ms = i.millis();
    // Floor division that never negates nor multiplies back: the most
    // negative instant has no positive twin.
    const std::int64_t days = ms / 86400000 - (ms % 86400000 < 0 ? 1 : 0);
    std::int64_t rest = ms % 86400000 < 0 ? ms % 86400000 + 86400000 : ms % 86400000;
    CivilTime c{};
    civilFromDays(days, c.year, c.month, c.day);
    c.hour = static_cast<int>(rest / 3600000);
    rest %= 3600000;
    c.minute = static_cast<int>(rest / 60000);
    rest %= 60000;
    c.second = static_cast<int>(rest / 1000);
    c.millisecond = static_cast<int>(rest % 1000);
    return c;
}

Instant instantFromCivil(const CivilTime& c) {
    const std::int64_t days = daysFromCivil(c.year, static_cast<unsigned>(c.month), static_cast<unsigned>(c.day));
    return Instant::fromMillis(((days * 24 + c.hour) * 60 + c.minute) * 60000LL + c.second * 1000LL + c.millisecond);
}

std::string Instant::identifier() const {
    const CivilTime c = civilFromInstant(*this);
    char buf[80];  // room for any int the fields could hold
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02dZ", c.year, c.month, c.day, c.hour, c.minute,
                  c.second);
    return buf;
}

std::string Instant::column() const {
    const CivilTime c = civilFromInstant(*this);
    char buf[80];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", c.year, c.month, c.day, c.hour, c.minute,
                  c.second, c.millisecond);
    return buf;
}

std::string Instant::iso8601Millis() const {
    const CivilTime c = civilFromInstant(*this);
    char buf[80];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", c.year, c.month, c.day, c.hour, c.minute,
                  c.second, c.millisecond);
    return buf;
}

// Column text may leave out the zone, and it is then read as UTC.
std::optional<Instant> Instant::parseColumn(std::string_view text) { return parse(text, false); }

std::optional<Instant> Instant::parseIdentifier(std::string_view text) {
    // Only the 'T' separator is allowed here, and parse also requires a zone.
    if (text.size() < 11 || text[10] != 'T') return std::nullopt;
    return parse(text, true);
}

} // namespace vantorel
