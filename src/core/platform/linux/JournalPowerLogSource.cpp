/*
 * Produces suspend and resume rows from the systemd journal. read first confirms that this user
 * can read the system journal files. It then runs journalctl bounded by 5 s and kOutputCap bytes
 * and passes the JSON lines to rows. rows keeps the sleep entries from trusted senders, sorts them
 * by time and prints one row each, with a duration when the next entry is its counterpart in the
 * same boot. Problems come back in Output::failure and rows in Output::text; the two are never
 * both set.
 */
#include "core/platform/linux/JournalPowerLogSource.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "core/platform/linux/BoundedCommand.h"
#include "core/support/Instant.h"
#include "core/support/Json.h"
#include "core/support/Log.h"

namespace vantorel {

namespace {

// Lines longer than this are skipped without being parsed.
constexpr std::size_t kMaxLine = 64 * 1024;

struct Entry {
    Instant at;
    bool isStart = false;
    std::string boot;
    std::string state;
};

// Drops the sub-second part, then formats the civil time with a fixed "+0000" offset.
std::string stamp(Instant at) {
    const auto c = civilFromInstant(Instant::fromMillis(at.wholeSeconds() * 1000));
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d +0000", c.year, c.month, c.day, c.hour, c.minute,
                  c.second);
    return buf;
}

// "suspend", "hibernate", "suspend-then-hibernate", "hybrid-sleep"; anything else is just "sleep".
std::string stateName(const std::string& raw) {
    // The length and character limits keep arbitrary journal text out of the row. "Suspend", with
    // its capital letter, becomes "sleep".
    if (raw.empty() || raw.size() > 32) return "sleep";
    for (char c : raw)
        if (!((c >= 'a' && c <= 'z') || c == '-')) return "sleep";
    return raw;
}

// Any program may log an entry with a sleep MESSAGE_ID; only the fields
// journald itself adds (underscored) say who logged it.
bool fromTrustedSender(const Json& entry) {
    const auto field = [&](const char* name) {
        const auto f = entry.find(name);
        return f != entry.end() && f->is_string() ? f->get<std::string>() : std::string();
    };
    // A missing or non-string field reads as an empty string, so such an entry passes neither
    // test.
    return field("_UID") == "0" || field("_TRANSPORT") == "kernel";
}

std::string defaultProgram() {
    // Returns the first executable candidate. If none is executable, the usual path is returned
    // anyway and read() reports the launch failure.
    for (const char* p : {"/usr/bin/journalctl", "/bin/journalctl"})
        if (::access(p, X_OK) == 0) return p;
    return "/usr/bin/journalctl";
}

} // namespace

// "--reverse" combined with "--lines=5000" keeps the newest 5000 matches. rows checks the sender
// again with fromTrustedSender, so the result does not depend on this filter alone.
JournalPowerLogSource::JournalPowerLogSource()
    : JournalPowerLogSource(defaultProgram(),
                            {"--output=json", "--no-pager", "--quiet", "--reverse", "--since=-30d", "--lines=5000",
                             "--output-fields=MESSAGE_ID,SLEEP,_BOOT_ID,_UID,_TRANSPORT",
                             // Either sleep entry from root, or either from the kernel.
                             "MESSAGE_ID=" + std::string(kSleepStart), "MESSAGE_ID=" + std::string(kSleepStop),
                             "_UID=0", "+", "MESSAGE_ID=" + std::string(kSleepStart),
                             "MESSAGE_ID=" + std::string(kSleepStop), "_TRANSPORT=kernel"},
                            {"/var/log/journal", "/run/log/journal"}) {}

JournalPowerLogSource::JournalPowerLogSource(std::string program, std::vector<std::string> arguments,
                                             std::vector<std::filesystem::path> journalDirectories)
    : program_(std::move(program)), arguments_(std::move(arguments)),
      journalDirectories_(std::move(journalDirectories)) {}

// Walks <dir>/<machine>/ for files named system*.journal and returns nothing as soon as one is
// readable. Iteration errors end that level quietly, and a directory that is missing counts as no
// journal.
std::optional<std::string> JournalPowerLogSource::unreadableSystemJournal(
    const std::vector<std::filesystem::path>& directories) {
    namespace fs = std::filesystem;
    bool found = false;
    for (const auto& dir : directories) {
        std::error_code ec;
        for (fs::directory_iterator machine(dir, ec), end; !ec && machine != end; machine.increment(ec)) {
            std::error_code inner;
            for (fs::directory_iterator file(machine->path(), inner), fend; !inner && file != fend;
                 file.increment(inner)) {
                const auto name = file->path().filename().string();
                if (!name.starts_with("system") || !name.ends_with(".journal")) continue;
                found = true;
                // access checks against the real uid of the process.
                if (::access(file->path().c_str(), R_OK) == 0) return std::nullopt;
            }
        }
    }
    if (!found) return std::nullopt;
    // journalctl would answer with this user's own entries only, and no sleep among them.
    return std::string("the system journal is not readable by this user (not in the systemd-journal or adm group)");
}

PowerLogSource::Output JournalPowerLogSource::read() {
    if (auto why = unreadableSystemJournal(journalDirectories_)) {
        Output out;
        out.failure = std::move(*why);
        return out;
    }
    const BoundedCommand command(program_, arguments_, std::chrono::seconds(5), kOutputCap);
    auto result = command.run();
    Output out;
    if (!result.launched) {
        out.failure = "journalctl failed: " + result.launchError;
        return out;
    }
    // A nonzero status is accepted when the output was truncated. A timeout is always a failure.
    if (result.timedOut || (!result.truncated && result.exitStatus != 0)) {
        out.failure = "journalctl finished with status " + std::to_string(result.exitStatus) +
                      (result.timedOut ? " (timed out)" : "");
        return out;
    }
    if (result.truncated) {
        // Newest first: what was cut is the oldest part, and the last line is incomplete.
        logger("PowerLog")->warn("journal output cut at {} bytes", kOutputCap);
        const auto nl = result.output.rfind('\n');
        // Drops the incomplete last line. With no newline at all, nothing is left.
        result.output.resize(nl == std::string::npos ? 0 : nl + 1);
    }
    out.text = rows(result.output);
    return out;
}

std::string JournalPowerLogSource::rows(std::string_view text) {
    std::vector<Entry> entries;
    while (!text.empty()) {
        const auto nl = text.find('\n');
        const auto line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        // Lines that are empty or longer than kMaxLine are skipped.
        if (line.empty() || line.size() > kMaxLine) continue;
        const auto json = parseJson(line);
        if (!json || !json->is_object()) continue;
        if (!fromTrustedSender(*json)) continue;
        const auto id = json->find("MESSAGE_ID");
        const auto ts = json->find("__REALTIME_TIMESTAMP");
        if (id == json->end() || !id->is_string() || ts == json->end() || !ts->is_string()) continue;
        Entry e;
        if (*id == kSleepStart) e.isStart = true;
        else if (*id != kSleepStop) continue;
        const auto& micros = ts->get_ref<const std::string&>();
        std::int64_t us = 0;
        auto [ptr, ec] = std::from_chars(micros.data(), micros.data() + micros.size(), us);
        // The timestamp must be whole decimal microseconds above zero. "5000999" gives 5000 ms,
        // because the division truncates.
        if (ec != std::errc() || ptr != micros.data() + micros.size() || us <= 0) continue;
        e.at = Instant::fromMillis(us / 1000);
        if (const auto b = json->find("_BOOT_ID"); b != json->end() && b->is_string()) e.boot = *b;
        if (const auto s = json->find("SLEEP"); s != json->end() && s->is_string()) e.state = *s;
        entries.push_back(std::move(e));
    }
    // The sort is stable, so entries with equal times keep their input order, which is newest
    // first.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.at < b.at; });

    std::string out;
    std::string lastState;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        auto& e = entries[i];
        // A resume entry may not repeat the state it returned from.
        if (e.isStart) lastState = e.state;
        else if (e.state.empty() && i > 0 && entries[i - 1].isStart && entries[i - 1].boot == e.boot) e.state = lastState;
        // A row lasts until the opposite event of the same boot; a sleep the
        // machine never woke from (it died or rebooted) has no duration.
        std::optional<std::int64_t> seconds;
        // For a sleep at 10.000 s and a wake at 70.600 s in the same boot: (60600 + 500) / 1000 =
        // 61 secs, rounded to the nearest second. Two starts in a row, or a different boot, give
        // no duration.
        if (i + 1 < entries.size() && entries[i + 1].isStart != e.isStart && entries[i + 1].boot == e.boot)
            seconds = (entries[i + 1].at.millis() - e.at.millis() + 500) / 1000;
        out += stamp(e.at);
        // Both labels are padded to the same width before the tab, so the columns line up.
        out += e.isStart ? " Sleep               \tEntering sleep state (" : " Wake                \tWake from sleep state (";
        out += stateName(e.state);
        out += ")";
        if (seconds) out += " " + std::to_string(*seconds) + " secs";
        out += "\n";
    }
    return out;
}

} // namespace vantorel
