/*
 * Checks several support helpers: JSON writing, strict field decoding and the parse depth limit,
 * Base64, how LocaleContext derives number, date and zone settings from the environment, capped
 * file reading and the single-instance lock. ScopedEnvironment sets variables for one scope and
 * then restores them, so the process environment is left as it was found. LocaleContext keeps the
 * time zone it read, so a test that changes TZ must call systemTimeZoneChanged to have it read
 * again, and once more after TZ is restored.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/support/Base64.h"
#include "core/support/Json.h"
#include "core/support/LocaleContext.h"
#include "core/support/FileRead.h"
#include "core/support/Paths.h"

using namespace vantorel;

TEST(Json, NeverWritesNaNOrInfinity) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // NaN and both infinities become 0.0 at any depth, so the output contains neither null nor nan
    // and parses back.
    Json j = {{"b", nan}, {"a", {{"deep", -inf}, {"list", {1.5, inf}}}}, {"ok", 2.5}};
    const std::string text = dumpJson(j);
    EXPECT_EQ(text.find("null"), std::string::npos) << text;
    EXPECT_EQ(text.find("nan"), std::string::npos);
    EXPECT_EQ(text, R"({"a":{"deep":0.0,"list":[1.5,0.0]},"b":0.0,"ok":2.5})"); // keys sorted
    auto back = parseJson(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(requireField<double>(*back, "ok"), 2.5);
    EXPECT_EQ(finiteOrZero(nan, "x"), 0.0);
}

TEST(Json, StrictDecodingFailsOnMissingNullOrMistyped) {
    // Decoding follows the target type: an integral double such as 2.0 converts to an integer, 2.5
    // does not, and 5,000,000,000 is too large for int32 and throws.
    const Json j = {{"i", 3}, {"f", 2.0}, {"s", "x"}, {"n", nullptr}, {"half", 2.5}, {"big", 5'000'000'000LL}};
    EXPECT_EQ(requireField<std::int64_t>(j, "i"), 3);
    EXPECT_EQ(requireField<std::int64_t>(j, "f"), 2);   // integral double
    EXPECT_EQ(requireField<double>(j, "i"), 3.0);
    EXPECT_THROW(requireField<std::int64_t>(j, "half"), DecodeError);
    EXPECT_THROW(requireField<std::int32_t>(j, "big"), DecodeError);
    EXPECT_THROW(requireField<std::string>(j, "i"), DecodeError);
    EXPECT_THROW(requireField<std::string>(j, "missing"), DecodeError);
    EXPECT_THROW(requireField<std::string>(j, "n"), DecodeError);
    // optionalField treats null and missing alike as absent, but it still throws when a present
    // value has the wrong type; fieldOr falls back to its default in that case instead.
    EXPECT_EQ(optionalField<std::string>(j, "n"), std::nullopt);
    EXPECT_EQ(optionalField<std::string>(j, "missing"), std::nullopt);
    EXPECT_THROW(optionalField<bool>(j, "s"), DecodeError);
    EXPECT_EQ(fieldOr<bool>(j, "s", true), true);
    // An array has no fields, so looking one up throws.
    EXPECT_THROW(requireField<int>(Json::array(), "i"), DecodeError);
    EXPECT_FALSE(parseJson("{\"a\":"));
}

TEST(Json, NestingIsCappedAtParse) {
    // Builds the given number of opening brackets followed by as many closing ones; for example, 2
    // gives [[]].
    const auto nested = [](std::size_t levels, char open, char close) {
        return std::string(levels, open) + std::string(levels, close);
    };
    // Exactly kMaxJsonDepth levels parse, one more fails, and 100,000 levels are refused as well.
    EXPECT_TRUE(parseJson(nested(kMaxJsonDepth, '[', ']')));
    EXPECT_FALSE(parseJson(nested(kMaxJsonDepth + 1, '[', ']')));
    EXPECT_FALSE(parseJson(nested(100000, '[', ']')));
    // Brackets inside strings, escaped quotes included, are not nesting.
    EXPECT_TRUE(parseJson("[\"" + nested(1000, '{', '}') + "\\\"[[[\"]"));
}

TEST(Base64, RoundTripsAndRejectsBadText) {
    // Lengths 0 through 7 cover every padding case; i*37+200 wraps modulo 256, so bytes above 127
    // are included.
    for (std::size_t n = 0; n < 8; ++n) {
        Bytes b;
        for (std::size_t i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(i * 37 + 200));
        EXPECT_EQ(base64Decode(base64Encode(b)), b);
    }
    // "Ma" is two bytes, so one = pads the four-character group. Text without padding, with = in
    // the middle or with a character outside the alphabet is refused.
    EXPECT_EQ(base64Encode(Bytes{'M', 'a'}), "TWE=");
    EXPECT_FALSE(base64Decode("TWE"));
    EXPECT_FALSE(base64Decode("T=E="));
    EXPECT_FALSE(base64Decode("TW!="));
}

namespace {
// Sets (or, for nullptr, unsets) environment variables while it lives.
class ScopedEnvironment {
public:
    // Records each variable's earlier value, or nullopt when it was unset, before changing it, so
    // the destructor can restore either the value or its absence.
    explicit ScopedEnvironment(std::initializer_list<std::pair<const char*, const char*>> values) {
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name);
            saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            if (value) setenv(name, value, 1);
            else unsetenv(name);
        }
    }
    ~ScopedEnvironment() {
        for (const auto& [name, value] : saved_) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};
} // namespace

TEST(LocaleContext, NumbersAndDatesFollowTheirOwnVariables) {
    struct Case {
        const char *all, *numeric, *time, *messages, *lang;
        const char *numbers, *dates;
    };
    // LC_ALL overrides LC_NUMERIC and LC_TIME, which override LANG; LC_MESSAGES plays no part, and
    // C or no setting at all gives en_US.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, nullptr, "de_DE.UTF-8", "de_DE", "de_DE"},
        {nullptr, "fr_FR.UTF-8", "en_GB.UTF-8", nullptr, "de_DE.UTF-8", "fr_FR", "en_GB"},
        {"it_IT.UTF-8", "fr_FR.UTF-8", "en_GB.UTF-8", nullptr, "de_DE.UTF-8", "it_IT", "it_IT"},
        // Messages in another language leave numbers and dates alone.
        {nullptr, nullptr, nullptr, "ja_JP.UTF-8", "de_DE.UTF-8", "de_DE", "de_DE"},
        {nullptr, nullptr, nullptr, nullptr, "C", "en_US", "en_US"},
        {nullptr, nullptr, nullptr, nullptr, nullptr, "en_US", "en_US"},
    };
    for (const auto& c : cases) {
        ScopedEnvironment env({{"LC_ALL", c.all}, {"LC_NUMERIC", c.numeric}, {"LC_TIME", c.time},
                               {"LC_MESSAGES", c.messages}, {"LANG", c.lang}});
        // Each case reads the environment as set for that iteration, and the .UTF-8 encoding never
        // appears in the result.
        const auto user = LocaleContext::user();
        EXPECT_EQ(user.locale, c.numbers) << c.numbers << "/" << c.dates;
        EXPECT_EQ(user.datesLocale(), c.dates) << c.numbers << "/" << c.dates;
    }
}

TEST(LocaleContext, AChangedSystemZoneIsReadAgain) {
    ScopedEnvironment berlin({{"TZ", "Europe/Berlin"}});
    // The zone is cached: a new TZ has no effect until systemTimeZoneChanged is called, and a
    // leading colon in TZ is left out of the name.
    LocaleContext::systemTimeZoneChanged();
    EXPECT_EQ(LocaleContext::current().timeZone, "Europe/Berlin");
    {
        ScopedEnvironment tokyo({{"TZ", ":Asia/Tokyo"}});
        EXPECT_EQ(LocaleContext::current().timeZone, "Europe/Berlin") << "kept until told";
        LocaleContext::systemTimeZoneChanged();
        EXPECT_EQ(LocaleContext::current().timeZone, "Asia/Tokyo");
    }
    // Reads the zone again now that TZ is restored, so later tests do not keep Berlin.
    LocaleContext::systemTimeZoneChanged();
}

TEST(LocaleContext, PosixNamesBecomeIcuIds) {
    // The encoding and the @ modifier are dropped, C maps to en_US_POSIX, and an empty name or a
    // path-like one yields nullopt.
    EXPECT_EQ(icuLocaleFromPosix("de_DE.UTF-8"), "de_DE");
    EXPECT_EQ(icuLocaleFromPosix("sr_RS@latin"), "sr_RS");
    EXPECT_EQ(icuLocaleFromPosix("C"), "en_US_POSIX");
    EXPECT_EQ(icuLocaleFromPosix(""), std::nullopt);
    EXPECT_EQ(icuLocaleFromPosix("../../etc"), std::nullopt);
    {
        // ScopedLocale fixes the locale and zone for its scope; Berlin's raw offset is one hour in
        // milliseconds, which leaves daylight saving out.
        ScopedLocale pin({"de_DE", "Europe/Berlin"});
        EXPECT_EQ(LocaleContext::current().locale, "de_DE");
        EXPECT_EQ(LocaleContext::current().timeZone, "Europe/Berlin");
        auto tz = LocaleContext::current().icuTimeZone();
        EXPECT_EQ(tz->getRawOffset(), 3600 * 1000);
    }
    // After the pin ends, current() again reports some non-empty locale.
    EXPECT_NE(LocaleContext::current().locale, "");
}

TEST(FileRead, CapsSizeAndRefusesNonRegularFiles) {
    // A file larger than the cap is refused unless the third argument allows cutting it to the
    // cap. A FIFO, a device and a directory are all refused, and the FIFO without blocking.
    char tmpl[] = "/tmp/vantorel-read-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    const std::string file = dir + "/f";
    FILE* f = fopen(file.c_str(), "w");
    fputs("0123456789", f);
    fclose(f);
    EXPECT_EQ(readFileCapped(file, 100), "0123456789");
    EXPECT_EQ(readFileCapped(file, 5), std::nullopt);
    EXPECT_EQ(readFileCapped(file, 5, true), "01234");
    const std::string fifo = dir + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(readFileCapped(fifo, 100), std::nullopt); // returns at once, no hang
    EXPECT_EQ(readFileCapped("/dev/zero", 100), std::nullopt);
    EXPECT_EQ(readFileCapped(dir, 100), std::nullopt);
    // A /proc file reports a size of zero, yet its content is still read.
    auto status = readFileCapped("/proc/self/status", 1 << 20);
    ASSERT_TRUE(status);
    EXPECT_NE(status->find("Pid:"), std::string::npos);
    std::filesystem::remove_all(dir);
}

TEST(InstanceLock, SecondAcquireIsRefusedUntilTheFirstGoes) {
    const auto file = std::filesystem::temp_directory_path() / ("vantorel-lock-test-" + std::to_string(getpid()));
    {
        // The lock lasts as long as the returned object: a second acquire on the same file fails
        // while it lives and succeeds once the scope ends.
        auto first = InstanceLock::acquire(file);
        ASSERT_TRUE(first);
        EXPECT_FALSE(InstanceLock::acquire(file));
    }
    EXPECT_TRUE(InstanceLock::acquire(file));
    std::filesystem::remove(file);
}
