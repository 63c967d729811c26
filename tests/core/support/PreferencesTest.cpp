#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "core/support/Preferences.h"

using namespace vantorel;
namespace fs = std::filesystem;

namespace {
class TempDir {
public:
    TempDir() {
        char tmpl[] = "/tmp/vantorel-prefs-XXXXXX";
        path_ = mkdtemp(tmpl);
    }
    ~TempDir() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }
private:
    fs::path path_;
};

void writeFile(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

std::size_t countAside(const fs::path& dir) {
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
    EXPECT_EQ(p.getJson("obj"), (Json{{"a", {1, 2}}, {"z", 1}}));
}

TEST(Preferences, WrongTypeReadsAbsent) {
    MemoryPreferences p;
    p.setString("k", "5");
    p.setInt("i", 5);
    EXPECT_FALSE(p.getInt("k"));
    EXPECT_FALSE(p.getBool("k"));
    EXPECT_FALSE(p.getString("i"));
    EXPECT_EQ(p.getDouble("i"), 5.0); // an integer widens to a double
    EXPECT_FALSE(p.getInt("missing"));
}

TEST(Preferences, NonFiniteAndNonObjectValuesAreNotStored) {
    MemoryPreferences p;
    p.setDouble("d", 1.5);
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
    };
    for (const auto& text : cases) {
        TempDir dir;
        const auto file = dir.path() / "preferences.json";
        writeFile(file, text);
        FilePreferences p(file);
        EXPECT_FALSE(p.contains("a"));
        EXPECT_EQ(countAside(dir.path()), 1u) << "case: " << text.size() << " bytes";
        p.setInt("a", 1);
        FilePreferences again(file);
        EXPECT_EQ(again.getInt("a"), 1);
    }
}

TEST(Preferences, MalformedEntriesAreSkippedNotFatal) {
    TempDir dir;
    const auto file = dir.path() / "preferences.json";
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
    p.setInt("a", 1);
    p.setInt("a", 1);
    p.setInt("b", 2);
    p.remove("a");
    EXPECT_EQ(keys, (std::vector<std::string>{"a", "b", "a"}));
}
