/*
 * Tests how sleep episodes are obtained. PowerLogParser turns rows of date, time, zone, kind and
 * rest into SleepEpisode values, reading battery state, charge, duration and wake reason from the
 * rest. It attaches a requester from the newest earlier "Wake Requests" row to dark wakes with an
 * rtc cause. JournalPowerLogSource turns journalctl JSON into such rows, keeping only entries that
 * journald's own fields show as logged by root or the kernel. PowerLogReader runs a source through
 * the parser, logs failures once through the PowerLog logger, and merges in sleeps the program
 * recorded itself; LogCapture collects that logger's lines while a test runs.
 */
#include <gtest/gtest.h>


#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/domain/WakeRequest.h"
#include "core/platform/fixture/FixturePowerLogSource.h"
#include "core/platform/linux/JournalPowerLogSource.h"
#include "core/sensors/PowerLogParser.h"
#include "core/sensors/PowerLogReader.h"
#include "core/support/Log.h"
#include "support/LogCapture.h"

using vantorel::testing::LogCapture;

using namespace vantorel;
using Kind = SleepEpisode::Kind;
using Reason = SleepEpisode::WakeReason;

namespace {
const std::string kLogFixtures = std::string(VANTOREL_FIXTURES) + "/devices/";

// Binary mode keeps bytes such as invalid UTF-8 exactly as the fixture holds them.
std::string readFixtureText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

Instant utc(int y, int mo, int d, int h, int mi, int s) { return instantFromCivil(CivilTime{y, mo, d, h, mi, s, 0}); }

// Wraps SleepEpisode::make so each expected episode fits on one line, with no requester by
// default.
SleepEpisode episode(Instant at, Kind kind, std::optional<double> seconds, std::optional<std::int64_t> charge,
                     std::optional<bool> onBattery, Reason reason, std::optional<std::string> requester = std::nullopt) {
    return SleepEpisode::make(at, kind, seconds, charge, onBattery, reason, std::move(requester));
}

// Captures what the power-log logger writes while it lives.
} // namespace

TEST(PowerLogParser, RecordedLogExcerpt) {
    const auto text = readFixtureText(kLogFixtures + "pmset-log.txt");
    ASSERT_FALSE(text.empty());
    // A chosen request logged at 22:00:01 for a wake at 23:00:00; its requester() string is what
    // the parser must attach to the 23:00 dark wake.
    const auto backupd =
        WakeRequest{utc(2025, 3, 1, 22, 0, 1), true, "backupd", "Maintenance", utc(2025, 3, 1, 23, 0, 0), std::nullopt}
            .requester();
    const std::vector<SleepEpisode> expected{
        episode(utc(2025, 3, 1, 22, 0, 0), Kind::sleep, 3600, 81, true, Reason::other),
        episode(utc(2025, 3, 1, 23, 0, 0), Kind::darkWake, 45, 80, true, Reason::systemService, backupd),
        episode(utc(2025, 3, 1, 23, 0, 45), Kind::sleep, 3555, 80, true, Reason::other),
        // The chosen request wakes 2 s later: too far.
        episode(utc(2025, 3, 2, 0, 0, 0), Kind::darkWake, 30, 80, true, Reason::maintenance),
        episode(utc(2025, 3, 2, 0, 0, 30), Kind::sleep, 5370, 80, true, Reason::other),
        // The request row before it is in another zone.
        episode(utc(2025, 3, 2, 2, 0, 0), Kind::darkWake, 20, 79, true, Reason::other),
        episode(utc(2025, 3, 2, 6, 30, 0), Kind::wake, 300, 78, true, Reason::user),
        episode(utc(2025, 3, 2, 6, 35, 0), Kind::darkWake, std::nullopt, 78, false, Reason::other),
        episode(utc(2025, 3, 2, 6, 40, 0), Kind::wake, 120, 90, false, Reason::user),
        // The row with invalid UTF-8 at 07:45 is skipped.
        episode(utc(2025, 3, 2, 6, 50, 0), Kind::wake, 10, 89, true, Reason::device),
        // RTC in capitals is not a scheduled wake.
        episode(utc(2025, 3, 2, 7, 0, 0), Kind::darkWake, 5, 88, true, Reason::systemService),
    };
    const auto got = PowerLogParser::episodes(text);
    ASSERT_EQ(got.size(), expected.size());
    // The index in the message points at the first differing episode.
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], expected[i]) << "row " << i;
    // The id joins the UTC time in ISO form and the kind with '|'.
    EXPECT_EQ(got[1].id, "2025-03-01T23:00:00Z|darkWake");
}

TEST(PowerLogParser, RestFields) {
    struct Case {
        const char* rest;
        std::optional<bool> onBattery;
        std::optional<std::int64_t> charge;
        std::optional<double> seconds;
    } cases[] = {
        {"Using BATT (Charge:78%) 45 secs", true, 78, 45},
        {"due to x using batt (Charge:5%)", true, 5, std::nullopt},
        {"Using AC (Charge:100%) 7 secs", false, 100, 7},
        {"USING Ac", false, std::nullopt, std::nullopt},
        {"Using ACPI", false, std::nullopt, std::nullopt},
        {"Using Adapter", std::nullopt, std::nullopt, std::nullopt},
        {"on battery (Charge:%) 12 secs", std::nullopt, std::nullopt, 12},
        {"(Charge:99999999999999999999%) x", std::nullopt, std::nullopt, std::nullopt},
        {"12 secs without a parenthesis", std::nullopt, std::nullopt, std::nullopt},
    };
    // In these cases BATT in any case means battery and AC, even as the start of ACPI, means
    // mains; other words leave it unknown; charge needs digits inside "(Charge:…%)" and fits in
    // range, and "N secs" counts only after a parenthesised part.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rest);
        // The kind is followed by two spaces; a single space makes no row, as the malformed-input
        // test shows.
        const auto got = PowerLogParser::episodes(std::string("2025-03-01 10:00:00 +0000 Wake  ") + c.rest);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].onBattery, c.onBattery);
        EXPECT_EQ(got[0].chargePercent, c.charge);
        EXPECT_EQ(got[0].seconds, c.seconds);
    }
}

TEST(PowerLogParser, WakeReasons) {
    struct Case {
        const char* rest;
        Reason reason;
    } cases[] = {
        {"due to UserActivity Assertion", Reason::user},
        {"due to EC.LidOpen/Lid Open Using BATT", Reason::user},
        {"due to HID Activity", Reason::user},
        {"due to XHC1/usb", Reason::device},
        {"due to en0/wifibt Using AC", Reason::network},
        {"due to Bluetooth", Reason::network},
        {"due to rtc/SleepService Using AC", Reason::maintenance},
        {"due to MAINTENANCE", Reason::systemService},
        {"due to SMC.OutboxNotEmpty", Reason::other},
        {"woke for no stated cause", Reason::other},
        {"due to ", Reason::other},
    };
    // As the table shows, user activity, lid and HID causes give user, USB gives device, Wi-Fi and
    // Bluetooth give network, lowercase rtc gives maintenance and capital MAINTENANCE gives
    // systemService; all else is other.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rest);
        EXPECT_EQ(PowerLogParser::reason(c.rest), c.reason);
    }
    // A sleep row always has reason other, whatever its rest names.
    const auto sleep = PowerLogParser::episodes("2025-03-01 10:00:00 +0000 Sleep\tEntering Sleep due to Lid Close");
    ASSERT_EQ(sleep.size(), 1u);
    EXPECT_EQ(sleep[0].reason, Reason::other);
}

TEST(PowerLogParser, RequesterAttachment) {
    // The row is logged at 01:00 +0100 and holds four entries, two marked chosen; the third is the
    // last chosen one, and its wake time has no zone of its own.
    const std::string requests =
        "2025-03-02 01:00:00 +0100 Wake Requests       \t[process=early request=Wake wakeAt=2025-03-02 03:00:00] "
        "[*process=mds request=SleepService wakeAt=2025-03-02 02:00:00] "
        "[*process=backupd request=Maintenance deltaSecs=7201 wakeAt=%WAKE%] "
        "[process=late request=Wake wakeAt=2025-03-02 03:00:00]\n";
    struct Case {
        const char* what;
        const char* wakeAt;
        const char* darkWake;
        std::optional<std::string> requester;
    } cases[] = {
        {"1 s late: attached", "2025-03-02 03:00:01", "2025-03-02 03:00:00 +0100 DarkWake  due to rtc/Maint", "backupd"},
        {"1 s early: attached", "2025-03-02 02:59:59", "2025-03-02 03:00:00 +0100 DarkWake  due to rtc/Maint", "backupd"},
        {"2 s late: none", "2025-03-02 03:00:02", "2025-03-02 03:00:00 +0100 DarkWake  due to rtc/Maint", std::nullopt},
        {"same instant, other zone: none", "2025-03-02 03:00:00", "2025-03-02 04:00:00 +0200 DarkWake  due to rtc/Maint",
         std::nullopt},
        {"not an rtc cause: none", "2025-03-02 03:00:00", "2025-03-02 03:00:00 +0100 DarkWake  due to SMC", std::nullopt},
        {"RTC in capitals: none", "2025-03-02 03:00:00", "2025-03-02 03:00:00 +0100 DarkWake  due to RTC/Maint",
         std::nullopt},
        {"full wake: none", "2025-03-02 03:00:00", "2025-03-02 03:00:00 +0100 Wake  due to rtc/Maint", std::nullopt},
        {"row logged at the wake itself is not before it", "2025-03-02 01:00:00",
         "2025-03-02 01:00:00 +0100 DarkWake  due to rtc/Maint", std::nullopt},
    };
    // A requester is attached only when the dark wake's cause starts with lowercase rtc, its time
    // is within 1 s of the chosen entry's wake time in the same zone offset, and the request row
    // was logged strictly before it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto text = requests;
        // The placeholder is six characters long and is replaced by the case's wake time.
        text.replace(text.find("%WAKE%"), 6, c.wakeAt);
        // Wake first, requests after: the parser sorts request rows by time, not by line.
        const auto got = PowerLogParser::episodes(std::string(c.darkWake) + "\n" + text);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].requester, c.requester);
    }
}

TEST(PowerLogParser, RequestRowsEdgeCases) {
    const std::string wake = "2025-03-02 03:00:00 +0000 DarkWake  due to rtc/x\n";
    // Entries without a wake time make no request row, and the row is no episode either.
    EXPECT_EQ(PowerLogParser::episodes("2025-03-02 01:00:00 +0000 Wake Requests  [*process=a request=b]\n").size(), 0u);
    // Only the newest row before the wake counts, even without a chosen entry in it.
    const auto noneChosen = PowerLogParser::episodes(
        "2025-03-02 01:00:00 +0000 Wake Requests  [*process=first request=b wakeAt=2025-03-02 03:00:00]\n"
        "2025-03-02 02:00:00 +0000 Wake Requests  [process=second request=b wakeAt=2025-03-02 03:00:00]\n" + wake);
    ASSERT_EQ(noneChosen.size(), 1u);
    EXPECT_EQ(noneChosen[0].requester, std::nullopt);
    // The asterisk marks the chosen entry; the last chosen one wins.
    const auto lastChosen = PowerLogParser::episodes(
        "2025-03-02 01:00:00 +0000 Wake Requests  [*process=one request=b wakeAt=2025-03-02 03:00:00] "
        "[*process=two request=b wakeAt=2025-03-02 03:00:00] [process=three request=b wakeAt=2025-03-02 03:00:00]\n" +
        wake);
    EXPECT_EQ(lastChosen[0].requester, "two");
    // An entry with an impossible wake time is skipped, not the row.
    const auto skipped = PowerLogParser::episodes(
        "2025-03-02 01:00:00 +0000 Wake Requests  [*process=one request=b wakeAt=2025-03-02 03:00:00] "
        "[*process=bad request=b wakeAt=2025-13-02 03:00:00]\n" + wake);
    EXPECT_EQ(skipped[0].requester, "one");
}

TEST(PowerLogParser, HostileInputIsSkipped) {
    const std::string good = "2025-03-01 10:00:00 +0000 Wake  due to UserActivity Using BATT (Charge:50%) 5 secs";
    std::string text;
    // A line longer than kMaxLineBytes is dropped whole.
    text += std::string(PowerLogParser::kMaxLineBytes + 10, 'x') + "\n";
    text += "2025-03-01 10:00:00 +0000 Wake  " + std::string(PowerLogParser::kMaxLineBytes, '(') + "\n";
    // A request row opening 30000 brackets makes neither a request nor an episode.
    text += "2025-03-01 10:00:00 +0000 Wake Requests  " + std::string(30000, '[') + "process=a request=b\n";
    text += "2025-03-01 10:00:00 +0000 Wake  \xC3\x28 invalid\n";
    text += "2025-02-30 10:00:00 +0000 Wake  no such day\n";
    text += "2025-03-01 24:00:00 +0000 Wake  no such hour\n";
    text += "2025-03-01 10:00:00 +2500 Wake  no such zone\n";
    // Digits outside ASCII in the year are not read as digits.
    text += "\xD9\xA2\xD9\xA0\xD9\xA2\xD9\xA5-03-01 10:00:00 +0000 Wake  Arabic-Indic digits\n";
    text += "2025-03-01 10:00:00 +0000 Wake single space\n";
    // A NUL byte and blank lines make nothing.
    text += std::string(1, '\0') + "\n\n\n";
    text += good + "\n";
    // The final line is cut inside its date and has no newline, so only the one good row survives.
    text += good.substr(0, 30);  // cut short
    const auto got = PowerLogParser::episodes(text);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].chargePercent, 50);
    EXPECT_TRUE(PowerLogParser::episodes("").empty());
}

TEST(PowerLogReader, FailuresAreLoggedOnce) {
    FixturePowerLogSource source;
    source.output.failure = "journalctl finished with status 1";
    // Captures the PowerLog logger while this object is in scope.
    LogCapture log("PowerLog");
    EXPECT_TRUE(PowerLogReader::episodes(source).empty());
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("journalctl finished with status 1"), std::string::npos);
    // The logged line names its level as error.
    EXPECT_NE(lines[0].find("error"), std::string::npos);

    // Once text is present, its row is parsed even though failure is still set.
    source.output.text = "2025-03-01 10:00:00 +0000 Sleep  Using AC\n";
    EXPECT_EQ(PowerLogReader::episodes(source).size(), 1u);
}

// The excerpt also holds two entries a user's program logged with
// systemd-sleep's MESSAGE_ID (one naming root and the kernel in fields of
// its own): neither becomes a row.
TEST(PowerLogReader, JournalExcerptBecomesRows) {
    // rows() writes each accepted entry as a UTC row with the kind padded to a fixed width and a
    // tab, the sleep state in parentheses, and a secs figure where the entry gives one.
    const auto rows = JournalPowerLogSource::rows(readFixtureText(kLogFixtures + "journal-sleep.json"));
    EXPECT_EQ(rows,
              "2025-03-01 22:10:05 +0000 Sleep               \tEntering sleep state (suspend) 31506 secs\n"
              "2025-03-02 06:55:10 +0000 Wake                \tWake from sleep state (suspend) 18289 secs\n"
              "2025-03-02 12:00:00 +0000 Sleep               \tEntering sleep state (suspend) 1800 secs\n"
              "2025-03-02 12:30:00 +0000 Wake                \tWake from sleep state (suspend) 37800 secs\n"
              "2025-03-02 23:00:00 +0000 Sleep               \tEntering sleep state (suspend)\n"
              "2025-03-03 08:00:00 +0000 Sleep               \tEntering sleep state (hibernate) 3600 secs\n"
              "2025-03-03 09:00:00 +0000 Wake                \tWake from sleep state (hibernate)\n");
    const auto episodes = PowerLogParser::episodes(rows);
    ASSERT_EQ(episodes.size(), 7u);
    // Journal rows carry neither charge nor battery state.
    EXPECT_EQ(episodes[0], episode(utc(2025, 3, 1, 22, 10, 5), Kind::sleep, 31506, std::nullopt, std::nullopt, Reason::other));
    EXPECT_EQ(episodes[1], episode(utc(2025, 3, 2, 6, 55, 10), Kind::wake, 18289, std::nullopt, std::nullopt, Reason::other));
    EXPECT_EQ(episodes[4].seconds, std::nullopt);

    // The same through the source, with a stand-in for journalctl.
    JournalPowerLogSource source("/bin/cat", {kLogFixtures + "journal-sleep.json"});
    const auto read = PowerLogReader::episodes(source);
    EXPECT_EQ(read, episodes);
    // An exit status of 1 gives a failure message and no text.
    JournalPowerLogSource failing("/bin/false", {});
    const auto output = failing.read();
    EXPECT_FALSE(output.text);
    EXPECT_EQ(output.failure, "journalctl finished with status 1");
    JournalPowerLogSource missing("/nonexistent/journalctl", {});
    // A launch failure message starts with "journalctl failed: ".
    EXPECT_EQ(missing.read().failure.rfind("journalctl failed: ", 0), 0u);
}

// Only journald's own fields say who logged an entry: root and the kernel
// are trusted, any other sender of a sleep MESSAGE_ID is not.
TEST(JournalPowerLogSource, OnlyRootAndTheKernelCanLogASleep) {
    struct Case {
        const char* sender;
        bool read;
    };
    const Case cases[] = {
        {R"("_UID":"0","_TRANSPORT":"journal")", true},
        {R"("_TRANSPORT":"kernel")", true},
        {R"("_UID":"1000","_TRANSPORT":"journal")", false},
        {R"("_UID":"1000","_TRANSPORT":"syslog","UID":"0","TRANSPORT":"kernel")", false},
        {R"("_UID":"00","_TRANSPORT":"stdout")", false},
        {R"("_UID":0)", false},
        {R"("SLEEP":"suspend")", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sender);
        // MESSAGE_ID and timestamp stay fixed and only the sender fields change: _UID must be the
        // string "0" or _TRANSPORT must be kernel, fields without the leading underscore count for
        // nothing, and "00", a numeric 0 or no sender at all are refused.
        const std::string line = std::string(R"({"MESSAGE_ID":"6bbd95ee977941e497c48be27c254128",)") +
                                 R"("__REALTIME_TIMESTAMP":"1740870002000000",)" + c.sender + "}\n";
        EXPECT_EQ(JournalPowerLogSource::rows(line).empty(), !c.read);
    }
}

namespace {
// Builds a recorded boundary on battery whose id comes from makeID.
SleepBoundarySample boundary(Instant at, SleepBoundarySample::Kind kind, std::optional<double> sinceWake,
                             double charge) {
    SleepBoundarySample s;
    s.id = SleepBoundarySample::makeID(at, kind, sinceWake);
    s.measuredAt = at;
    s.kind = kind;
    s.sinceWakeSeconds = sinceWake;
    s.chargePercent = charge;
    s.onBattery = true;
    return s;
}
} // namespace

// Without the journal the night still has a sleep and a wake: the ones this
// program recorded, with the reason logged once however often it is asked.
TEST(PowerLogReader, AnUnreadableJournalFallsBackToTheRecordedSleeps) {
    using B = SleepBoundarySample::Kind;
    const Instant slept = utc(2025, 3, 1, 23, 0, 0), woke = utc(2025, 3, 2, 7, 0, 0);
    // The samples are out of order, with three awake samples after the sleep; the sleep is paired
    // with the awake sample at woke, giving 23:00 to 07:00 = 8 × 3600 s, and the wake takes that
    // sample's charge of 81.
    RecordedSleepHistory recorded([&] {
        return std::vector<SleepBoundarySample>{boundary(woke.addingSeconds(300), B::awake, 300, 80),
                                                boundary(slept, B::asleep, std::nullopt, 84),
                                                boundary(woke, B::awake, 0, 81),
                                                boundary(woke.addingSeconds(60), B::awake, 60, 81)};
    });
    FixturePowerLogSource source;
    source.output.failure = "the system journal is not readable by this user";
    LogCapture log("PowerLog");
    const std::vector<SleepEpisode> expected = {
        episode(slept, Kind::sleep, 8 * 3600, 84, true, Reason::other),
        episode(woke, Kind::wake, std::nullopt, 81, true, Reason::other)};
    EXPECT_EQ(PowerLogReader::episodes(source, recorded), expected);
    // A second call gives the same result without logging again.
    EXPECT_EQ(PowerLogReader::episodes(source, recorded), expected);
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("not readable"), std::string::npos);

    // Once the journal answers, an episode both saw within a few seconds is one.
    source.output.text = JournalPowerLogSource::rows(
        "{\"MESSAGE_ID\":\"6bbd95ee977941e497c48be27c254128\",\"__REALTIME_TIMESTAMP\":\"1740870002000000\",\"SLEEP\":\"suspend\",\"_UID\":\"0\"}\n");
    const auto both = PowerLogReader::episodes(source, recorded);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0].date, slept.addingSeconds(2)); // the journal's own
    EXPECT_EQ(both[1].kind, Kind::wake);
}

TEST(PowerLogReader, MergedKeepsEpisodesApartByKindAndDistance) {
    const Instant t = utc(2025, 3, 1, 23, 0, 0);
    const auto at = [&](double s, Kind k) { return episode(t.addingSeconds(s), k, std::nullopt, std::nullopt, std::nullopt, Reason::other); };
    struct Case {
        double recordedAt;
        Kind recordedKind;
        std::size_t count;
    };
    // A recorded episode of the same kind within 5 s either way (-5 and 4.9 here) merges into the
    // journal's; 6 s apart or a different kind stays separate.
    for (const auto& c : {Case{0, Kind::sleep, 1}, Case{-5, Kind::sleep, 1}, Case{4.9, Kind::sleep, 1},
                          Case{6, Kind::sleep, 2}, Case{1, Kind::wake, 2}}) {
        EXPECT_EQ(PowerLogReader::merged({at(0, Kind::sleep)}, {at(c.recordedAt, c.recordedKind)}).size(), c.count)
            << c.recordedAt;
    }
}

TEST(JournalPowerLogSource, ASystemJournalThisUserCannotReadIsNamed) {
    // A directory that does not exist is not reported as unreadable.
    EXPECT_FALSE(JournalPowerLogSource::unreadableSystemJournal({"/nonexistent/journal"}));
    char tmpl[] = "/tmp/vantorel-journal-XXXXXX";
    const std::filesystem::path dir = ::mkdtemp(tmpl);
    // A subdirectory holding system.journal, the layout the check looks through.
    std::filesystem::create_directories(dir / "0123abcd");
    const auto file = dir / "0123abcd" / "system.journal";
    std::ofstream(file) << "x";
    // A readable journal file is not reported.
    EXPECT_FALSE(JournalPowerLogSource::unreadableSystemJournal({dir}));
    // With every permission removed, a user other than the superuser cannot open the file.
    std::filesystem::permissions(file, std::filesystem::perms::none);
    // The superuser reads every file: only another user sees the refusal.
    if (::geteuid() != 0) {
        EXPECT_TRUE(JournalPowerLogSource::unreadableSystemJournal({dir}));
        JournalPowerLogSource source("/bin/cat", {kLogFixtures + "journal-sleep.json"}, {dir});
        // Given that directory, the source returns no text even though its program would print the
        // fixture.
        EXPECT_FALSE(source.read().text);
    }
    // Removes the temporary tree along with the file.
    std::filesystem::remove_all(dir);
}
