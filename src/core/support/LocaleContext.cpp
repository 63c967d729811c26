/*
 * Builds the process's LocaleContext from the POSIX locale variables and the system time zone, and
 * hands it out through current(). A context pinned by ScopedLocale, kept under its own mutex,
 * takes precedence. Otherwise a cached user() context is reused. At most once a second, current()
 * compares the link target and modification time of /etc/localtime with those recorded when the
 * cache was filled, and rebuilds when they differ. systemTimeZoneChanged() drops the cache so the
 * next current() rebuilds at once.
 */
#include "core/support/LocaleContext.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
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
    // Drops the codeset and modifier: "de_DE.UTF-8@euro" keeps "de_DE"; a value starting with "."
    // leaves an empty id, refused below.
    std::string id = posix.substr(0, posix.find_first_of(".@"));
    if (id.empty()) return std::nullopt;
    if (id == "C" || id == "POSIX") return std::string("en_US_POSIX");
    // Any other character refuses the value, so the caller moves on to the next variable.
    for (char c : id)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return std::nullopt;
    return id;
}

namespace {
// The first variable that names a usable locale; en_US when none does.
std::string localeFromEnvironment(std::initializer_list<const char*> variables) {
    for (const char* var : variables) {
        const char* v = std::getenv(var);
        if (v && *v) {
            // The POSIX locale maps back to en_US here, so "C" gives ordinary en_US formatting.
            if (auto id = icuLocaleFromPosix(v)) return *id == "en_US_POSIX" ? "en_US" : *id;
        }
    }
    return "en_US";
}

// What the system zone is set to now: TZ, else the zone /etc/localtime links
// to. Read afresh each time (ICU keeps the first host zone it detects).
std::string systemZone() {
    if (const char* tz = std::getenv("TZ"); tz && *tz) {
        // A leading ':' is stripped, and a path such as "/usr/share/zoneinfo/Europe/Berlin" is cut
        // to "Europe/Berlin"; 9 is the length of "zoneinfo/".
        std::string id = tz[0] == ':' ? tz + 1 : tz;
        const auto zoneinfo = id.find("zoneinfo/");
        if (zoneinfo != std::string::npos) id = id.substr(zoneinfo + 9);
        std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(id)));
        // An id ICU does not know compares equal to the unknown zone and falls through to
        // /etc/localtime.
        if (*zone != icu::TimeZone::getUnknown()) return id;
    }
    std::error_code ec;
    const auto target = std::filesystem::read_symlink("/etc/localtime", ec).string();
    const auto zoneinfo = target.find("zoneinfo/");
    if (!ec && zoneinfo != std::string::npos) return target.substr(zoneinfo + 9);
    // Last resort when /etc/localtime is not a link into a zoneinfo folder.
    std::unique_ptr<icu::TimeZone> host(icu::TimeZone::detectHostTimeZone());
    icu::UnicodeString id;
    host->getID(id);
    std::string out;
    id.toUTF8String(out);
    return out;
}

// What /etc/localtime is right now: where it links and when it last changed.
std::string zoneFileIdentity() {
    struct stat st {};
    if (::lstat("/etc/localtime", &st) != 0) return {};
    std::error_code ec;
    // lstat reads the link itself, and the nanoseconds are included, so relinking it changes the
    // identity even within the same second.
    return std::filesystem::read_symlink("/etc/localtime", ec).string() + "@" + std::to_string(st.st_mtim.tv_sec) +
           "." + std::to_string(st.st_mtim.tv_nsec);
}

struct UserCache {
    std::mutex mutex;
    std::optional<LocaleContext> context;
    std::string zoneFile;
    std::chrono::steady_clock::time_point checkedAt{};
};
UserCache& userCache() {
    static UserCache cache;
    return cache;
}
} // namespace

LocaleContext LocaleContext::user() {
    LocaleContext c;
    c.locale = localeFromEnvironment({"LC_ALL", "LC_NUMERIC", "LANG"});
    const auto dates = localeFromEnvironment({"LC_ALL", "LC_TIME", "LANG"});
    if (dates != c.locale) c.timeLocale = dates;
    c.timeZone = systemZone();
    // An empty zone or ICU's unknown-zone id falls back to UTC.
    if (c.timeZone.empty() || c.timeZone == "Etc/Unknown") c.timeZone = "UTC";
    return c;
}

LocaleContext LocaleContext::current() {
    {
        std::lock_guard lock(pinMutex());
        // The pin lock is released before the cache lock is taken, so the two are never held
        // together.
        if (pinned()) return *pinned();
    }
    auto& cache = userCache();
    std::lock_guard lock(cache.mutex);
    const auto now = std::chrono::steady_clock::now();
    // The check costs an lstat and a readlink, so it runs at most once a second; a change inside
    // that second is seen on a later call.
    if (cache.context && now - cache.checkedAt >= std::chrono::seconds(1)) {
        cache.checkedAt = now;
        if (zoneFileIdentity() != cache.zoneFile) cache.context.reset();
    }
    if (!cache.context) {
        // The identity is recorded before user() reads the zone, so a change made in between still
        // differs at the next check.
        cache.zoneFile = zoneFileIdentity();
        cache.checkedAt = now;
        cache.context = user();
    }
    return *cache.context;
}

void LocaleContext::systemTimeZoneChanged() {
    auto& cache = userCache();
    std::lock_guard lock(cache.mutex);
    cache.context.reset();
}

icu::Locale LocaleContext::icuLocale() const { return icu::Locale::createFromName(locale.c_str()); }
icu::Locale LocaleContext::icuDatesLocale() const { return icu::Locale::createFromName(datesLocale().c_str()); }

std::unique_ptr<icu::TimeZone> LocaleContext::icuTimeZone() const {
    return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(timeZone)));
}

ScopedLocale::ScopedLocale(LocaleContext context) {
    std::lock_guard lock(pinMutex());
    // Keeps the earlier pin, so nested ScopedLocales restore in reverse order.
    previous_ = pinned();
    pinned() = std::move(context);
}

ScopedLocale::~ScopedLocale() {
    std::lock_guard lock(pinMutex());
    pinned() = previous_;
}

} // namespace vantorel
