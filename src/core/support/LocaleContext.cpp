#include "core/support/LocaleContext.h"

#include <cstdlib>
#include <mutex>

#include <unicode/unistr.h>

namespace vantorel {
namespace {
std::mutex& pinMutex() {
    static std::mutex m;
    return m;
}
std::optional<LocaleContext>& pinned() {
    static std::optional<LocaleContext> p;
    return p;
}
} // namespace

std::optional<std::string> icuLocaleFromPosix(const std::string& posix) {
    if (posix.empty()) return std::nullopt;
    std::string id = posix.substr(0, posix.find_first_of(".@"));
    if (id.empty()) return std::nullopt;
    if (id == "C" || id == "POSIX") return std::string("en_US_POSIX");
    for (char c : id)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return std::nullopt;
    return id;
}

LocaleContext LocaleContext::user() {
    LocaleContext c;
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) {
            if (auto id = icuLocaleFromPosix(v)) {
                c.locale = *id;
                break;
            }
        }
    }
    if (c.locale.empty() || c.locale == "en_US_POSIX") c.locale = "en_US";
    std::unique_ptr<icu::TimeZone> tz(icu::TimeZone::detectHostTimeZone());
    icu::UnicodeString id;
    tz->getID(id);
    id.toUTF8String(c.timeZone);
    if (c.timeZone.empty() || c.timeZone == "Etc/Unknown") c.timeZone = "UTC";
    return c;
}

LocaleContext LocaleContext::current() {
    {
        std::lock_guard lock(pinMutex());
        if (pinned()) return *pinned();
    }
    static const LocaleContext userContext = user();
    return userContext;
}

icu::Locale LocaleContext::icuLocale() const { return icu::Locale::createFromName(locale.c_str()); }

std::unique_ptr<icu::TimeZone> LocaleContext::icuTimeZone() const {
    return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(timeZone)));
}

ScopedLocale::ScopedLocale(LocaleContext context) {
    std::lock_guard lock(pinMutex());
    previous_ = pinned();
    pinned() = std::move(context);
}

ScopedLocale::~ScopedLocale() {
    std::lock_guard lock(pinMutex());
    pinned() = previous_;
}

} // namespace vantorel
