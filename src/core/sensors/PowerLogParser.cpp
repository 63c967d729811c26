/*
 * Parses power-management log text line by line into sleep episodes. episodes splits the text,
 * matches each line against the row expression and reads its local time and zone. Wake Requests
 * rows become RequestRow records that keep only their last starred entry, while Sleep, DarkWake
 * and Wake rows become Parsed episodes. attach then sorts the request rows by time and gives each
 * scheduled dark wake the requester of the last row logged before it, when the zone and the wake
 * time agree. The compiled expressions are shared, while each Matchers set belongs to one call.
 */
#include "core/sensors/PowerLogParser.h"

#include <unicode/regex.h>
#include <unicode/utext.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <memory>
#include <optional>

#include "core/domain/WakeRequest.h"
#include "core/support/Log.h"
#include "core/support/TextFold.h"

namespace vantorel {

namespace {

using Kind = SleepEpisode::Kind;
using Reason = SleepEpisode::WakeReason;

// The row expressions, compiled once and shared read-only by every caller.
struct Expressions {
    std::unique_ptr<icu::RegexPattern> row;
    std::unique_ptr<icu::RegexPattern> requestEntry;
    std::unique_ptr<icu::RegexPattern> charge;
    std::unique_ptr<icu::RegexPattern> duration;
    std::unique_ptr<icu::RegexPattern> cause;
};

// A pattern that fails to compile is logged and left null; every Matcher built on it then fails
// reset, so its lines are skipped.
std::unique_ptr<icu::RegexPattern> compile(const char* pattern) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError error;
    std::unique_ptr<icu::RegexPattern> p(
        icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(pattern), 0, error, status));
    if (U_FAILURE(status)) {
        logger("PowerLog")->error("expression did not compile: {}", u_errorName(status));
        return nullptr;
    }
    return p;
}

// A function-local static, so the expressions are compiled on first use and initialised only once,
// even across threads.
const Expressions& expressions() {
    static const Expressions e{
        compile(R"re(^(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}) ([+-]\d{4})\s+(Sleep|DarkWake|Wake Requests|Wake)(?:\t|\s{2,})\s*(.*)$)re"),
        compile(R"re(\[(\*?)process=([^\s\]]+)\s+request=([^\s\]]+)[^\]]*?wakeAt=(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})(?:[^\]]*?info="([^"]*)")?[^\]]*\])re"),
        compile(R"re(Charge:(\d+)%)re"),
        compile(R"re(\)\s+(\d+)\s+secs)re"),
        compile(R"re(due to (.+?)(?: Using | Using$|$))re"),
    };
    return e;
}

// One matcher over UTF-8 text without converting it; group texts are views
// into that text.
class Matcher {
public:
    explicit Matcher(const icu::RegexPattern* pattern) {
        if (!pattern) return;
        UErrorCode status = U_ZERO_ERROR;
        matcher_.reset(pattern->matcher(status));
        if (U_FAILURE(status)) {
            matcher_.reset();
            return;
        }
        // A hostile line must not stall the caller's queue.
        matcher_->setTimeLimit(50, status);
    }
    ~Matcher() { utext_close(&text_); }
    Matcher(const Matcher&) = delete;
    Matcher& operator=(const Matcher&) = delete;

    bool reset(std::string_view input) {
        if (!matcher_) return false;
        input_ = input;
        UErrorCode status = U_ZERO_ERROR;
        // Reopens the same UText over the caller's bytes without copying them, so the input must
        // outlive any use of the captures.
        utext_openUTF8(&text_, input.data(), static_cast<int64_t>(input.size()), &status);
        if (U_FAILURE(status)) return false;
        matcher_->reset(&text_);
        return true;
    }
    bool find() {
        if (!matcher_) return false;
        UErrorCode status = U_ZERO_ERROR;
        const bool found = matcher_->find(status);
        return U_SUCCESS(status) && found;
    }
    // The text of a group, absent when the group did not take part.
    std::optional<std::string_view> capture(int group) const {
        UErrorCode status = U_ZERO_ERROR;
        const int64_t start = matcher_->start64(group, status);
        const int64_t end = matcher_->end64(group, status);
        // Rejects positions outside the text, including the negative start reported for a group
        // that did not take part.
        if (U_FAILURE(status) || start < 0 || end < start || static_cast<std::size_t>(end) > input_.size())
            return std::nullopt;
        return input_.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
    }

private:
    std::unique_ptr<icu::RegexMatcher> matcher_;
    UText text_ = UTEXT_INITIALIZER;
    std::string_view input_;
};

// Reads exactly n decimal digits starting at pos; running past the end or meeting a non-digit
// gives none.
std::optional<int> digits(std::string_view s, std::size_t pos, std::size_t n) {
    int v = 0;
    for (std::size_t i = pos; i < pos + n; ++i) {
        if (i >= s.size() || s[i] < '0' || s[i] > '9') return std::nullopt;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// "yyyy-MM-dd HH:mm:ss" in the zone "+hhmm": the row's local time and its offset.
std::optional<Instant> date(std::string_view local, std::string_view zone) {
    if (local.size() != 19 || zone.size() != 5 || local[4] != '-' || local[7] != '-' || local[10] != ' ' ||
        local[13] != ':' || local[16] != ':' || (zone[0] != '+' && zone[0] != '-'))
        return std::nullopt;
    const auto y = digits(local, 0, 4), mo = digits(local, 5, 2), d = digits(local, 8, 2), h = digits(local, 11, 2),
               mi = digits(local, 14, 2), s = digits(local, 17, 2), zh = digits(zone, 1, 2), zm = digits(zone, 3, 2);
    if (!y || !mo || !d || !h || !mi || !s || !zh || !zm) return std::nullopt;
    // February's extra day is added only in leap years, so February 29 passes only in those years.
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (*mo < 1 || *mo > 12 || *d < 1) return std::nullopt;
    if (*d > kDays[*mo - 1] + (*mo == 2 && isLeap(*y) ? 1 : 0)) return std::nullopt;
    // Second 60 is rejected, as are zone offsets beyond 23:59.
    if (*h > 23 || *mi > 59 || *s > 59 || *zh > 23 || *zm > 59) return std::nullopt;
    const auto utc = instantFromCivil(CivilTime{*y, *mo, *d, *h, *mi, *s, 0});
    const std::int64_t offsetMs = (static_cast<std::int64_t>(*zh) * 3600 + *zm * 60) * 1000;
    // Local time minus the offset is UTC: a zone of +0130 subtracts 5,400,000 ms, and a zone of
    // -0130 adds it.
    return utc.addingMillis(zone[0] == '+' ? -offsetMs : offsetMs);
}

std::string asciiLower(std::string_view s) {
    std::string out(s);
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool contains(std::string_view haystack, std::string_view needle) { return haystack.find(needle) != std::string_view::npos; }

// One matcher per expression for a single parse; the matchers hold state for the current text, so
// one set must not be used by concurrent calls.
struct Matchers {
    const Expressions& e = expressions();
    Matcher row{e.row.get()};
    Matcher requestEntry{e.requestEntry.get()};
    Matcher charge{e.charge.get()};
    Matcher duration{e.duration.get()};
    Matcher cause{e.cause.get()};
};

// Takes group 1 of the first match as a whole integer; an empty group, stray characters or a value
// out of range for int64 give none.
std::optional<std::int64_t> number(Matcher& m, std::string_view text) {
    if (!m.reset(text) || !m.find()) return std::nullopt;
    const auto g = m.capture(1);
    if (!g || g->empty()) return std::nullopt;
    std::int64_t v = 0;
    auto [ptr, ec] = std::from_chars(g->data(), g->data() + g->size(), v);
    if (ec != std::errc() || ptr != g->data() + g->size()) return std::nullopt;
    return v;
}

std::optional<bool> powerSource(std::string_view rest) {
    const auto lower = asciiLower(rest);
    // Battery is checked first, so a text that mentions both counts as on battery; a text that
    // mentions neither gives none.
    if (contains(lower, "using batt")) return true;
    if (contains(lower, "using ac")) return false;
    return std::nullopt;
}

std::string_view rawCause(Matcher& m, std::string_view rest) {
    if (!m.reset(rest) || !m.find()) return {};
    return m.capture(1).value_or(std::string_view());
}

// The first matching test decides, so a cause that names both lid and usb counts as user.
Reason reasonOfCause(std::string_view cause) {
    const auto c = asciiLower(cause);
    if (c.empty()) return Reason::other;
    if (contains(c, "lid") || contains(c, "hid") || contains(c, "useractivity")) return Reason::user;
    if (contains(c, "usb")) return Reason::device;
    if (contains(c, "wifi") || contains(c, "bluetooth") || contains(c, "wifibt")) return Reason::network;
    if (contains(c, "sleepservice")) return Reason::maintenance;
    if (contains(c, "maintenance")) return Reason::systemService;
    return Reason::other;
}

// A "Wake Requests" row. Only the last chosen entry is ever looked at, so
// that is all a row keeps.
struct RequestRow {
    Instant loggedAt;
    std::optional<WakeRequest> lastChosen;
    std::string zone;
};

struct Parsed {
    SleepEpisode episode;
    bool isScheduled = false;
    std::string zone;
};

std::optional<RequestRow> requestRow(Matchers& m, std::string_view rest, Instant loggedAt, std::string_view zone) {
    RequestRow row{loggedAt, std::nullopt, std::string(zone)};
    bool kept = false;
    if (!m.requestEntry.reset(rest)) return std::nullopt;
    // Every entry with a process, a request and a parseable wake time counts toward keeping the
    // row; only starred entries become the chosen request, and each later one replaces the one
    // before.
    while (m.requestEntry.find()) {
        const auto process = m.requestEntry.capture(2);
        const auto kind = m.requestEntry.capture(3);
        const auto wake = m.requestEntry.capture(4);
        if (!process || !kind || !wake) continue;
        // The wake time is read in the row's own zone.
        const auto wakeAt = date(*wake, zone);
        if (!wakeAt) continue;
        kept = true;
        if (m.requestEntry.capture(1).value_or("") != "*") continue;
        std::optional<std::string> info;
        if (const auto i = m.requestEntry.capture(5)) info = std::string(*i);
        row.lastChosen = WakeRequest{loggedAt, true, std::string(*process), std::string(*kind), *wakeAt, info};
    }
    // A row without any usable entry is dropped; a row that has entries but none starred is kept
    // with no chosen request.
    if (!kept) return std::nullopt;
    return row;
}

std::optional<Parsed> parse(Matchers& m, std::string_view kindText, std::string_view rest, Instant at,
                            std::string_view zone) {
    Kind kind;
    if (kindText == "Sleep") kind = Kind::sleep;
    else if (kindText == "DarkWake") kind = Kind::darkWake;
    else if (kindText == "Wake") kind = Kind::wake;
    else return std::nullopt;
    std::optional<double> seconds;
    if (const auto n = number(m.duration, rest)) seconds = static_cast<double>(*n);
    const auto charge = number(m.charge, rest);
    const auto onBattery = powerSource(rest);
    // Sleep rows get no cause text, so they keep the reason other and are never scheduled.
    const auto cause = kind == Kind::sleep ? std::string_view() : rawCause(m.cause, rest);
    const Reason reason = kind == Kind::sleep ? Reason::other : reasonOfCause(cause);
    // Matched case-sensitively against the raw cause text.
    const bool scheduled = kind != Kind::sleep && contains(cause, "rtc/");
    return Parsed{SleepEpisode::make(at, kind, seconds, charge, onBattery, reason, std::nullopt), scheduled,
                  std::string(zone)};
}

std::vector<SleepEpisode> attach(std::vector<RequestRow>& rows, std::vector<Parsed>& parsed) {
    std::vector<SleepEpisode> out;
    out.reserve(parsed.size());
    if (rows.empty()) {
        for (auto& p : parsed) out.push_back(std::move(p.episode));
        return out;
    }
    // Stable, so among rows logged at the same instant the last one in log order is the one taken
    // below.
    std::stable_sort(rows.begin(), rows.end(), [](const RequestRow& a, const RequestRow& b) { return a.loggedAt < b.loggedAt; });
    for (auto& p : parsed) {
        auto& e = p.episode;
        if (!p.isScheduled || e.kind != Kind::darkWake) {
            out.push_back(std::move(e));
            continue;
        }
        // The last row logged strictly before the wake; no earlier one is tried.
        const auto after = std::lower_bound(rows.begin(), rows.end(), e.date,
                                            [](const RequestRow& r, Instant d) { return r.loggedAt < d; });
        // The row must share the episode's zone and have a chosen request; otherwise the episode
        // goes out unchanged.
        if (after == rows.begin() || std::prev(after)->zone != p.zone || !std::prev(after)->lastChosen) {
            out.push_back(std::move(e));
            continue;
        }
        const auto& chosen = *std::prev(after)->lastChosen;
        // Attached only when the chosen wake time is within one second of the wake: 800 ms apart
        // attaches, 1200 ms apart does not.
        if (std::llabs(chosen.wakeAt.millis() - e.date.millis()) > 1000) {
            out.push_back(std::move(e));
            continue;
        }
        // A new episode with the same fields, plus the requester of the chosen request.
        out.push_back(SleepEpisode::make(e.date, Kind::darkWake, e.seconds, e.chargePercent, e.onBattery, e.reason,
                                   chosen.requester()));
    }
    return out;
}

} // namespace

// Builds its own matcher on each call, so it works apart from episodes.
SleepEpisode::WakeReason PowerLogParser::reason(std::string_view rest) {
    Matcher cause(expressions().cause.get());
    return reasonOfCause(rawCause(cause, rest));
}

std::vector<SleepEpisode> PowerLogParser::episodes(std::string_view text) {
    Matchers m;
    std::vector<RequestRow> rows;
    std::vector<Parsed> parsed;
    while (!text.empty()) {
        const auto nl = text.find('\n');
        const auto line = text.substr(0, nl);
        // A final line without a newline is still handled, and the loop ends once the text is used
        // up.
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        // Empty, oversized or invalid UTF-8 lines are skipped before any matching.
        if (line.empty() || line.size() > kMaxLineBytes || !TextFold::isValidUtf8(line)) continue;
        if (!m.row.reset(line) || !m.row.find()) continue;
        const auto local = m.row.capture(1), zone = m.row.capture(2), kind = m.row.capture(3), rest = m.row.capture(4);
        if (!local || !zone || !kind) continue;
        const auto at = date(*local, *zone);
        if (!at) continue;
        // Wake Requests rows never become episodes themselves; they only feed attach.
        if (*kind == "Wake Requests") {
            if (rest)
                if (auto r = requestRow(m, *rest, *at, *zone)) rows.push_back(std::move(*r));
            continue;
        }
        // Every other row kind needs its rest text; a row without it is dropped.
        if (!rest) continue;
        if (auto p = parse(m, *kind, *rest, *at, *zone)) parsed.push_back(std::move(*p));
    }
    // attach matches requests by their logged time, not by position in the text, so request rows
    // anywhere in the log can apply.
    return attach(rows, parsed);
}

} // namespace vantorel
