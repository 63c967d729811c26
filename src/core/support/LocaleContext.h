#pragma once

#include <memory>
#include <optional>
#include <string>

#include <unicode/locid.h>
#include <unicode/timezone.h>

namespace vantorel {

// The locale and time zone every formatter takes. Tests pin them; the
// application uses the user's.
struct LocaleContext {
    std::string locale;   // ICU id: "en_US", "de_DE"
    std::string timeZone; // IANA id: "Europe/Berlin"

    // From LC_ALL, LC_MESSAGES, LANG (first set wins) and the host's zone.
    static LocaleContext user();
    // The pinned context when one is set, else user().
    static LocaleContext current();

    icu::Locale icuLocale() const;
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
