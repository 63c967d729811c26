#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <unicode/locid.h>
#include <unicode/timezone.h>

namespace vantorel {

// The locale and time zone every formatter takes. Tests pin them; the
// application uses the user's.
struct LocaleContext {
    std::string locale;     // ICU id for numbers: "en_US", "de_DE"
    std::string timeZone;   // IANA id: "Europe/Berlin"
    std::string timeLocale; // ICU id for clock times and dates; empty: as `locale`

    LocaleContext() = default;
    LocaleContext(std::string numbers, std::string zone, std::string dates = {})
        : locale(std::move(numbers)), timeZone(std::move(zone)), timeLocale(std::move(dates)) {}

    // Numbers from LC_ALL, LC_NUMERIC, LANG and dates from LC_ALL, LC_TIME,
    // LANG (first set wins); the zone from TZ, else /etc/localtime.
    static LocaleContext user();
    // The pinned context when one is set, else user(), read again after the
    // system time zone changed.
    static LocaleContext current();
    // The system time zone changed (the desktop hears it from timedated):
    // the next current() reads the zone again. A changed /etc/localtime is
    // also noticed on its own within a second.
    static void systemTimeZoneChanged();

    const std::string& datesLocale() const { return timeLocale.empty() ? locale : timeLocale; }
    icu::Locale icuLocale() const;
    icu::Locale icuDatesLocale() const;
    std::unique_ptr<icu::TimeZone> icuTimeZone() const;
    bool operator==(const LocaleContext&) const = default;
};

// "de_DE.UTF-8@euro" -> "de_DE"; "C" and "POSIX" -> "en_US_POSIX"; empty -> no value.
std::optional<std::string> icuLocaleFromPosix(const std::string& posix);

// Pins LocaleContext::current() for the whole process while it lives.
class ScopedLocale {
public:
    explicit ScopedLocale(LocaleContext context);
    ~ScopedLocale();
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

private:
    std::optional<LocaleContext> previous_;
};

} // namespace vantorel
