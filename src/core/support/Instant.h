#pragma once

#include <chrono>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantorel {

// An absolute wall-clock instant, UTC, millisecond resolution.
class Instant {
public:
    constexpr Instant() = default;

    // Every instant read from outside lies in the years 1 to 9999, so its
    // column and identifier forms parse back to it.
    static constexpr std::int64_t kEarliestMillis = -62'135'596'800'000;  // 0001-01-01T00:00:00.000Z
    static constexpr std::int64_t kLatestMillis = 253'402'300'799'999;    // 9999-12-31T23:59:59.999Z

    static constexpr Instant fromMillis(std::int64_t ms) { return Instant(ms); }
    // Milliseconds from outside: absent outside the years 1 to 9999.
    static constexpr std::optional<Instant> fromDecodedMillis(std::int64_t ms) {
        if (ms < kEarliestMillis || ms > kLatestMillis) return std::nullopt;
        return Instant(ms);
    }
    // Rounds to the nearest millisecond; non-finite input gives the epoch.
    static Instant fromSeconds(double secondsSince1970);
    static Instant fromTimePoint(std::chrono::system_clock::time_point tp);

    constexpr std::int64_t millis() const { return ms_; }
    constexpr double seconds() const { return static_cast<double>(ms_) / 1000.0; }
    // Whole seconds since 1970, rounded towards negative infinity.
    constexpr std::int64_t wholeSeconds() const { return ms_ / 1000 - (ms_ % 1000 < 0 ? 1 : 0); }
    // Instants beyond the system clock's range give its nearest end.
    std::chrono::system_clock::time_point timePoint() const;

    Instant addingSeconds(double seconds) const;
    Instant addingMillis(std::int64_t ms) const { return Instant(ms_ + ms); }
    // this − other, in seconds.
    double secondsSince(Instant other) const { return static_cast<double>(ms_ - other.ms_) / 1000.0; }

    // Record identifier: "2025-03-01T08:31:30Z" (fraction dropped).
    std::string identifier() const;
    // Store column: "2025-03-01 08:31:30.750" (UTC).
    std::string column() const;
    // ISO-8601 with milliseconds: "2025-03-01T08:31:30.750Z".
    std::string iso8601Millis() const;

    // Parses the column form; also accepts it without fraction, with a "T",
    // with a trailing "Z", and with 1 to 9 fraction digits. Year 0 is refused.
    static std::optional<Instant> parseColumn(std::string_view text);
    // Parses "yyyy-MM-ddTHH:mm:ss[.fff]Z" (or "+00:00").
    static std::optional<Instant> parseIdentifier(std::string_view text);

    friend constexpr auto operator<=>(Instant, Instant) = default;
    friend constexpr bool operator==(Instant, Instant) = default;

private:
    constexpr explicit Instant(std::int64_t ms) : ms_(ms) {}
    std::int64_t ms_ = 0;
};

struct CivilTime {
    int year, month, day, hour, minute, second, millisecond;
};
// UTC civil fields of an instant, and back; no time zone database involved.
CivilTime civilFromInstant(Instant i);
Instant instantFromCivil(const CivilTime& c);

} // namespace vantorel
