/*
 * Checks two Preferences stores: MemoryPreferences, held in memory, and FilePreferences, backed by
 * a JSON file it reads on construction. Without a scheduler, each change is written at once; with
 * one, changes are visible at once but written at most once per ten-minute interval, while flush
 * and destruction write whatever is pending. A file that cannot be read is renamed aside with
 * .damaged- in its name and an empty store starts. A write that fails, or that the reader would
 * refuse, leaves the old file as it was and is retried later. Each test gets its own TempDir, and
 * it checks what reached disk by opening a new FilePreferences on the same path.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>
#include <vector>


#include "core/support/Log.h"
#include "core/support/Preferences.h"
#include "support/LogCapture.h"

using vantorel::testing::LogCapture;

using namespace vantorel;
namespace fs = std::filesystem;

namespace {
class TempDir {
public:
    // mkdtemp makes a new, uniquely named folder; the destructor removes it with everything
    // inside.
    TempDir() {
        char tmpl[] = "/tmp/vantorel-prefs-XXXXXX";
        path_ = mkdtemp(tmpl);
    }
    ~TempDir() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }
private:
    fs::path path_;
};

// Makes any missing parent folders, then writes the text as raw bytes; the temporary stream closes
// at the end of the statement.
void writeFile(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// Lines one component logs while it lives.
std::size_t countAside(const fs::path& dir) {
    // Counts the entries whose names contain .damaged-, which are the files a store has set aside.
    std::size_t n = 0;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".damaged-") != std::string::npos) ++n;
    return n;
}
} // namespace

TEST(Preferences, TypedValuesSurviveAReload) {
    TempDir dir;
    const auto file = dir.path() / "Vantorel" / "preferences.json";
    {
        // This store writes the values, and the second store, built after the block ends, reads
        // them back from disk.
        FilePreferences p(file);
        p.setBool("vantorel.demoMode", true);
        p.setInt("count", 42);
        p.setDouble("ratio", 0.25);
        p.setString("name", "Zoë \"quoted\"");
        p.setInstant("at", Instant::fromMillis(1740817890750));
        p.setBytes("blob", Bytes{0, 1, 2, 255});
        p.setStringList("list", {"a", "b"});
        p.setJson("obj", Json{{"z", 1}, {"a", {1, 2}}});
    }
    FilePreferences p(file);
    EXPECT_EQ(p.getBool("vantorel.demoMode"), true);
    EXPECT_EQ(p.getInt("count"), 42);
    EXPECT_EQ(p.getDouble("ratio"), 0.25);
    EXPECT_EQ(p.getString("name"), "Zoë \"quoted\"");
    EXPECT_EQ(p.getInstant("at"), Instant::fromMillis(1740817890750));
    EXPECT_EQ(p.getBytes("blob"), (Bytes{0, 1, 2, 255}));
    EXPECT_EQ(p.getStringList("list"), (std::vector<std::string>{"a", "b"}));
    // JSON objects compare by content, so the key order of the stored object does not matter.
    EXPECT_EQ(p.getJson("obj"), (Json{{"a", {1, 2}}, {"z", 1}}));
}

TEST(Preferences, WrongTypeReadsAbsent) {
    MemoryPreferences p;
    p.setString("k", "5");
    p.setInt("i", 5);
    // Reading a value as any type other than the one it was stored as gives absent; an int read as
    // a double is the one widening shown.
    EXPECT_FALSE(p.getInt("k"));
    EXPECT_FALSE(p.getBool("k"));
    EXPECT_FALSE(p.getString("i"));
    EXPECT_EQ(p.getDouble("i"), 5.0); // an integer widens to a double
    EXPECT_FALSE(p.getInt("missing"));
}

TEST(Preferences, NonFiniteAndNonObjectValuesAreNotStored) {
    MemoryPreferences p;
    p.setDouble("d", 1.5);
    // Setting NaN is ignored and the earlier 1.5 stays; an infinity is never stored, and setJson
    // stores only objects.
    p.setDouble("d", std::numeric_limits<double>::quiet_NaN());
    p.setDouble("inf", std::numeric_limits<double>::infinity());
    p.setJson("j", Json::array({1, 2}));
    EXPECT_EQ(p.getDouble("d"), 1.5);
    EXPECT_FALSE(p.contains("inf"));
    EXPECT_FALSE(p.contains("j"));
}

TEST(Preferences, DamagedFilesAreSetAsideAndAnEmptyStoreStarts) {
    const std::string cases[] = {
        "",                                  // empty
        "{\"format\":1,\"values\":{\"a\":{\"ty", // truncated mid-write
        "\x89PNG\r\n\x1a\n\0\0garbage",      // garbage
        "[1,2,3]",                           // valid JSON of the wrong shape
        // 100,000 levels (0.6 MB): parsing it must not take the stack with it
        [] {
            // Wraps the value in 100,000 nested objects inside an otherwise valid store, far past
            // the JSON depth limit.
            std::string levels;
            for (int i = 0; i < 100000; ++i) levels += "{\"x\":";
            return "{\"format\":1,\"values\":{\"a\":{\"type\":\"json\",\"value\":" + levels + "1" +
                   std::string(100000, '}') + "}}}";
        }(),
    };
    for (const auto& text : cases) {
        // Each case gets its own folder, so the count of set-aside files starts at zero.
        TempDir dir;
        const auto file = dir.path() / "preferences.json";
        writeFile(file, text);
        FilePreferences p(file);
        EXPECT_FALSE(p.contains("a"));
        EXPECT_EQ(countAside(dir.path()), 1u) << "case: " << text.size() << " bytes";
        p.setInt("a", 1);
        // The damaged file is not read again: a fresh store on the same path sees the newly
        // written value.
        FilePreferences again(file);
        EXPECT_EQ(again.getInt("a"), 1);
    }
}

TEST(Preferences, MalformedEntriesAreSkippedNotFatal) {
    TempDir dir;
    const auto file = dir.path() / "preferences.json";
    // Entries whose value does not match the type, whose type tag is unknown, or which lack the
    // type wrapper are dropped one by one; the rest of the file is kept and nothing is set aside.
    writeFile(file, R"({"format":1,"values":{
        "good":{"type":"int","value":3},
        "liar":{"type":"int","value":"three"},
        "odd":{"type":"nonsense","value":1},
        "bare":5}})");
    FilePreferences p(file);
    EXPECT_EQ(p.getInt("good"), 3);
    EXPECT_FALSE(p.contains("liar"));
    EXPECT_FALSE(p.contains("odd"));
    EXPECT_FALSE(p.contains("bare"));
    EXPECT_EQ(countAside(dir.path()), 0u);
}

TEST(Preferences, UnchangedWritesTouchNoFile) {
    TempDir dir;
    FilePreferences p(dir.path() / "preferences.json");
    p.setInt("a", 1);
    p.setJson("o", Json{{"x", 1}});
    // Setting an equal value, setting an equal JSON object, or removing a key that is absent
    // writes nothing, so neither the counter nor the file's modification time moves.
    const auto writes = p.writeCount();
    const auto stamp = fs::last_write_time(p.file());
    p.setInt("a", 1);
    p.setJson("o", Json{{"x", 1}});
    p.remove("never-set");
    EXPECT_EQ(p.writeCount(), writes);
    EXPECT_EQ(fs::last_write_time(p.file()), stamp);
    p.setInt("a", 2);
    EXPECT_EQ(p.writeCount(), writes + 1);
}

TEST(Preferences, ConcurrentWritersLoseNothing) {
    TempDir dir;
    const auto file = dir.path() / "preferences.json";
    {
        FilePreferences p(file);
        std::vector<std::thread> threads;
        // Eight threads each set 20 distinct keys on one store. All 160 must survive, and no .tmp-
        // file may be left in the folder.
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([&, t] {
                for (int i = 0; i < 20; ++i) p.setInt("t" + std::to_string(t) + "." + std::to_string(i), i);
            });
        for (auto& t : threads) t.join();
    }
    FilePreferences p(file);
    for (int t = 0; t < 8; ++t)
        for (int i = 0; i < 20; ++i) ASSERT_EQ(p.getInt("t" + std::to_string(t) + "." + std::to_string(i)), i);
    for (auto& e : fs::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << "temporary file left behind";
}

TEST(Preferences, ObserversHearChangedKeysOnly) {
    MemoryPreferences p;
    std::vector<std::string> keys;
    auto sub = p.observe([&](const std::string& k) { keys.push_back(k); });
    // Repeating an equal value reports nothing, while removing a key reports it.
    p.setInt("a", 1);
    p.setInt("a", 1);
    p.setInt("b", 2);
    p.remove("a");
    EXPECT_EQ(keys, (std::vector<std::string>{"a", "b", "a"}));
}

TEST(Preferences, ChangesAreSeenAtOnceAndWrittenAtMostOncePerInterval) {
    TempDir dir;
    const auto file = dir.path() / "preferences.json";
    // ManualClock and VirtualScheduler let time pass only through scheduler.advance, so the
    // interval is tested without waiting.
    ManualClock clock;
    VirtualScheduler scheduler(clock);
    FilePreferences p(file, scheduler);
    // 600 one-second steps span ten minutes: there is one write, at the end of the first interval,
    // and it holds the last value, 599.
    for (int i = 0; i < 600; ++i) {
        p.setInt("floor", i);
        scheduler.advance(std::chrono::seconds(1));
        ASSERT_EQ(p.getInt("floor"), i) << "readers see the change before it is written";
    }
    // 10 minutes of changes every second: one write, at the end of the first interval.
    EXPECT_EQ(p.writeCount(), 1u);
    EXPECT_EQ(FilePreferences(file).getInt("floor"), 599);
    // A new change arms a fresh ten-minute timer: at nine minutes the file still holds 599, and at
    // ten it holds 1000.
    p.setInt("floor", 1000);
    scheduler.advance(std::chrono::minutes(9));
    EXPECT_EQ(FilePreferences(file).getInt("floor"), 599);
    scheduler.advance(std::chrono::minutes(1));
    EXPECT_EQ(FilePreferences(file).getInt("floor"), 1000);
    EXPECT_EQ(p.writeCount(), 2u);
    // Nothing changed: no timer, no write.
    scheduler.advance(std::chrono::hours(1));
    EXPECT_EQ(p.writeCount(), 2u);
}

TEST(Preferences, FlushWritesWhatChangedAndOnlyThat) {
    TempDir dir;
    const auto file = dir.path() / "preferences.json";
    ManualClock clock;
    VirtualScheduler scheduler(clock);
    {
        FilePreferences p(file, scheduler);
        p.setString("anchor", "a");
        p.setInt("count", 3);
        // flush writes pending changes at once and returns true; a second flush with nothing
        // pending also returns true.
        EXPECT_TRUE(p.flush());
        EXPECT_EQ(p.writeCount(), 1u);
        EXPECT_EQ(FilePreferences(file).getString("anchor"), "a");
        EXPECT_TRUE(p.flush());
        EXPECT_EQ(p.writeCount(), 1u) << "a flush with nothing pending writes nothing";
        // The timer armed by the changes finds nothing left to write.
        scheduler.advance(std::chrono::minutes(10));
        EXPECT_EQ(p.writeCount(), 1u);
        // These changes are still pending when p is destroyed at the end of the block.
        p.remove("count");
        p.setString("anchor", "b");
    }
    // Destruction (quit) writes what is pending.
    FilePreferences again(file);
    EXPECT_EQ(again.getString("anchor"), "b");
    EXPECT_FALSE(again.contains("count"));
}

TEST(Preferences, FlushFromManyThreadsWritesTheLastState) {
    TempDir dir;
    const auto file = dir.path() / "preferences.json";
    ManualClock clock;
    VirtualScheduler scheduler(clock);
    FilePreferences p(file, scheduler);
    std::vector<std::thread> threads;
    // Four threads mix sets and flushes. Whatever order the flushes run in, the file must end with
    // each thread's last value, 24.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i) {
                p.setInt("t" + std::to_string(t), i);
                p.flush();
            }
        });
    for (auto& t : threads) t.join();
    FilePreferences again(file);
    for (int t = 0; t < 4; ++t) EXPECT_EQ(again.getInt("t" + std::to_string(t)), 24);
}

TEST(Preferences, InvalidUtf8IsReplacedAndLaterWritesGoOn) {
    TempDir dir;
    const auto file = dir.path() / "preferences.json";
    // A lone \xE9 is not valid UTF-8, and \xF0\x9F is a cut-off four-byte sequence; each becomes
    // one U+FFFD, in strings, list items, JSON values and JSON keys.
    const std::string bad = "Caf\xE9 \xF0\x9F";
    const std::string fixed = "Caf\uFFFD \uFFFD";
    {
        FilePreferences p(file);
        p.setString("name", bad);
        p.setStringList("names", {"ok", bad});
        p.setJson("device", Json{{"label", bad}, {bad, 1}});
        EXPECT_EQ(p.getString("name"), fixed);
        // A write after the replaced values still succeeds and reaches disk.
        p.setInt("later", 7);
    }
    FilePreferences p(file);
    EXPECT_EQ(p.getString("name"), fixed);
    EXPECT_EQ(p.getStringList("names"), (std::vector<std::string>{"ok", fixed}));
    EXPECT_EQ(p.getJson("device"), (Json{{"label", fixed}, {fixed, 1}}));
    EXPECT_EQ(p.getInt("later"), 7);
}

TEST(Preferences, AFailedWriteIsLoggedWithItsReasonAndRetried) {
    TempDir dir;
    // The folder the file goes in is, for now, a plain file.
    const auto folder = dir.path() / "Vantorel";
    // A plain file stands where the store's folder must go, so the write fails; the log must name
    // the folder and the "Not a directory" reason.
    writeFile(folder, "in the way");
    const auto file = folder / "preferences.json";
    ManualClock clock;
    VirtualScheduler scheduler(clock);
    LogCapture log("Preferences");
    FilePreferences p(file, scheduler);
    p.setInt("a", 1);
    EXPECT_FALSE(p.flush());
    EXPECT_NE(log.text().find("Vantorel"), std::string::npos) << log.text();
    EXPECT_NE(log.text().find("Not a directory"), std::string::npos) << log.text();
    // The way clears: the retry one interval later writes the change.
    fs::remove(folder);
    // The failed write armed a retry one interval later, and with the file gone it succeeds.
    scheduler.advance(std::chrono::minutes(10));
    EXPECT_EQ(FilePreferences(file).getInt("a"), 1);
    p.setInt("b", 2);
    EXPECT_TRUE(p.flush());
    EXPECT_EQ(FilePreferences(file).getInt("b"), 2);
}

// A store just under the reader's 16 MiB: a large object whose items sit 33
// levels deep, which indenting swells by a sixth. It starts, takes a
// change, is written at quit and starts again with every value.
TEST(Preferences, AStoreNearTheSizeLimitSurvivesAStartAChangeAndAQuit) {
    TempDir dir;
    const auto file = dir.path() / "preferences.json";
    const std::string item(400, 'h');
    std::string text;
    text.reserve(15'000'000);
    text += R"({"format":1,"values":{"vantorel.test.history":{"type":"json","value":)";
    for (int level = 0; level < 29; ++level) text += "{\"level\":";
    text += "[";
    std::size_t items = 0;
    while (text.size() < 14'900'000) text.append(items++ ? ",\"" : "\"").append(item).append("\"");
    text += "]" + std::string(29, '}') + "}}}";
    writeFile(file, text);
    // Walks down the level keys to the innermost array and returns its length, or 0 when the value
    // is missing or the innermost value is not an array.
    const auto itemsIn = [](const Preferences& p) {
        const auto history = p.getJson("vantorel.test.history");
        if (!history) return std::size_t{0};
        const Json* at = &*history;
        while (at->is_object() && at->contains("level")) at = &(*at)["level"];
        return at->is_array() ? at->size() : 0;
    };
    {
        ManualClock clock;
        VirtualScheduler scheduler(clock);
        FilePreferences started(file, scheduler);
        ASSERT_TRUE(started.contains("vantorel.test.history"));
        started.setBool("vantorel.appsExpanded", false);
    } // quit: the pending change is written
    // The rewritten, indented file must still fit within the 16 MiB the reader accepts.
    EXPECT_LE(fs::file_size(file), std::size_t{16} * 1024 * 1024);
    FilePreferences again(file);
    EXPECT_EQ(again.getBool("vantorel.appsExpanded"), false);
    EXPECT_EQ(itemsIn(again), items);
    EXPECT_EQ(countAside(dir.path()), 0u);
}

// A store the reader would refuse is not written: the old file stays, the
// failure is logged, and the store writes again once it fits.
TEST(Preferences, AWriteTheReaderWouldRefuseKeepsTheOldFile) {
    struct Case {
        const char* name;
        std::function<void(Preferences&)> change;
    };
    // A 16 MiB string alone exceeds the size limit, and 126 nested objects plus the store's own
    // wrapping exceed the depth limit.
    const Case cases[] = {
        {"above 16 MiB", [](Preferences& p) { p.setString("big", std::string(std::size_t{16} * 1024 * 1024, 'x')); }},
        {"nested too deep",
         [](Preferences& p) {
             Json deep = Json::object();
             for (int i = 0; i < 126; ++i) deep = Json{{"x", std::move(deep)}};
             p.setJson("big", deep);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto file = dir.path() / "preferences.json";
        ManualClock clock;
        VirtualScheduler scheduler(clock);
        FilePreferences p(file, scheduler);
        p.setInt("a", 1);
        ASSERT_TRUE(p.flush());
        // The saved bytes and timestamp let the test show that the refused flush left the file
        // untouched.
        const auto before = fs::last_write_time(file);
        const std::string old = [&] {
            std::ifstream in(file, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {});
        }();
        LogCapture log("Preferences");
        c.change(p);
        EXPECT_FALSE(p.flush());
        EXPECT_TRUE(log.has("the previous file is kept")) << log.text();
        std::ifstream in(file, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), old);
        EXPECT_EQ(fs::last_write_time(file), before);
        EXPECT_EQ(FilePreferences(file).getInt("a"), 1);
        // Once the offending value is removed, the next flush succeeds, and nothing was set aside
        // along the way.
        p.remove("big");
        p.setInt("a", 2);
        EXPECT_TRUE(p.flush());
        EXPECT_EQ(FilePreferences(file).getInt("a"), 2);
        EXPECT_EQ(countAside(dir.path()), 0u);
    }
}
