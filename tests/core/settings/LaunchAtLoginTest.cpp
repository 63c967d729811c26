/*
 * Tests LaunchAtLogin, which manages an autostart desktop entry named vantorel.desktop for the
 * running program. autostartDirectory picks the folder from XDG_CONFIG_HOME or HOME, and
 * forThisProgram and installedExecutable find the program through /proc. entryText writes an Exec
 * line that quotes and escapes the path, which unescapeValue and execProgram read back. enable
 * places the entry by renaming, and disable removes only an entry of ours. isEnabled accepts only
 * an entry that carries the X-Vantorel-Autostart marker in its [Desktop Entry] group, runs this
 * program, and is neither hidden nor disabled.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/settings/LaunchAtLogin.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

// Makes a unique folder under the system temp directory. On destruction, owner permissions are
// added back before removal so cleanup still works.
struct TempDir {
    fs::path path;
    TempDir() {
        auto pattern = (fs::temp_directory_path() / "vantorel-autostart-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ec;
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path, ec);
    }
};

// Reads the whole file, giving an empty string when the file is missing.
std::string read(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Parent folders are created first, so a test can put a file at any depth.
void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

// Returns the still-escaped text after "Exec=" on the first line that starts with it, or empty if
// there is none. rfind at position 0 is a prefix test.
std::string execLine(const std::string& entry) {
    std::istringstream in(entry);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("Exec=", 0) == 0) return line.substr(5);
    return {};
}

TEST(LaunchAtLoginTest, TheDirectoryFollowsXdgConfigHomeThenHome) {
    EXPECT_EQ(LaunchAtLogin::autostartDirectory("/x/config", "/home/u"), fs::path("/x/config/autostart"));
    EXPECT_EQ(LaunchAtLogin::autostartDirectory("", "/home/u"), fs::path("/home/u/.config/autostart"));
    EXPECT_EQ(LaunchAtLogin::autostartDirectory(nullptr, "/home/u"), fs::path("/home/u/.config/autostart"));
    // A relative XDG_CONFIG_HOME is invalid and ignored.
    EXPECT_EQ(LaunchAtLogin::autostartDirectory("rel/config", "/home/u"), fs::path("/home/u/.config/autostart"));
    // When neither variable gives a usable absolute path, the result is nullopt.
    EXPECT_EQ(LaunchAtLogin::autostartDirectory(nullptr, nullptr), std::nullopt);
    EXPECT_EQ(LaunchAtLogin::autostartDirectory(nullptr, "relative"), std::nullopt);
}

TEST(LaunchAtLoginTest, ThisProgramIsTheRunningExecutable) {
    const auto item = LaunchAtLogin::forThisProgram();
    ASSERT_TRUE(item.has_value());
    EXPECT_EQ(item->file().filename(), "vantorel.desktop");
    EXPECT_EQ(item->file().parent_path().filename(), "autostart");
    EXPECT_EQ(item->executable(), fs::read_symlink("/proc/self/exe"));
    EXPECT_TRUE(item->executable().is_absolute());
}

// A program runs from a copy of sleep; the case then upgrades it as a
// package manager does (a new file renamed over the running one), removes
// it, or leaves it. The entry names the file installed at the path, never
// the kernel's "<path> (deleted)".
TEST(LaunchAtLoginTest, AfterAnUpgradeTheEntryNamesTheInstalledProgram) {
    const fs::path sleep = fs::exists("/usr/bin/sleep") ? "/usr/bin/sleep" : "/bin/sleep";
    if (!fs::exists(sleep)) GTEST_SKIP() << "no sleep program to run";
    enum class Then { stays, upgraded, removed };
    for (const Then then : {Then::stays, Then::upgraded, Then::removed}) {
        SCOPED_TRACE(static_cast<int>(then));
        TempDir dir;
        const fs::path program = dir.path / "My Apps" / "vantorel";
        fs::create_directories(program.parent_path());
        fs::copy_file(sleep, program);
        std::string path = program.string(), seconds = "60";
        char* argv[] = {path.data(), seconds.data(), nullptr};
        pid_t pid = 0;
        // The copy runs as its own process, so its /proc/<pid>/exe link points at the copied file.
        // The 60 s sleep keeps it alive long enough.
        ASSERT_EQ(::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ), 0);
        const fs::path exe = "/proc/" + std::to_string(pid) + "/exe";
        // Renaming a new file over the path leaves the running process on the old, unlinked file,
        // exactly as removing it does.
        if (then == Then::upgraded) {
            fs::copy_file(sleep, program.string() + ".new");
            fs::rename(program.string() + ".new", program);
        } else if (then == Then::removed) {
            fs::remove(program);
        }
        if (then != Then::stays) {
            EXPECT_TRUE(fs::read_symlink(exe).string().ends_with(" (deleted)"));
        }

        // Read while the process is alive, since its /proc entry goes away after it exits.
        const auto installed = LaunchAtLogin::installedExecutable(exe);
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        if (then == Then::removed) {
            EXPECT_EQ(installed, std::nullopt) << "nothing to start at the next login";
            continue;
        }
        ASSERT_EQ(installed, program);
        // The entry goes into the temp folder, never the real autostart folder.
        LaunchAtLogin item(dir.path / "autostart", *installed);
        ASSERT_TRUE(item.enable());
        // The value is unescaped at the file level, then parsed for the program, which must be the
        // installed path.
        EXPECT_EQ(LaunchAtLogin::execProgram(LaunchAtLogin::unescapeValue(execLine(read(item.file())))),
                  program.string());
        EXPECT_TRUE(item.isEnabled());
    }
}

TEST(LaunchAtLoginTest, ExecQuotesTheProgramAsTheDesktopEntryFormatRequires) {
    struct Case {
        std::string program;
        std::string exec; // as it stands in the file
    };
    const Case cases[] = {
        {"/usr/bin/vantorel", "/usr/bin/vantorel"},
        {"/opt/My Apps/vantorel", R"("/opt/My Apps/vantorel")"},
        {R"(/opt/say "hi"/vantorel)", R"("/opt/say \\"hi\\"/vantorel")"},
        {R"(/opt/back\slash/vantorel)", R"("/opt/back\\\\slash/vantorel")"},
        {"/opt/$HOME/vantorel", R"("/opt/\\$HOME/vantorel")"},
        {"/opt/`id`/vantorel", R"("/opt/\\`id\\`/vantorel")"},
        {"/opt/100%/vantorel", "/opt/100%%/vantorel"},
        {"/opt/it's/vantorel", R"("/opt/it's/vantorel")"},
        {"/opt/a;b&c/vantorel", R"("/opt/a;b&c/vantorel")"},
    };
    for (const auto& c : cases) {
        const auto exec = execLine(LaunchAtLogin::entryText(c.program));
        EXPECT_EQ(exec, c.exec) << c.program;
        // Read back through both levels of escaping, the program is the same.
        EXPECT_EQ(LaunchAtLogin::execProgram(LaunchAtLogin::unescapeValue(exec)), c.program) << c.program;
    }
}

TEST(LaunchAtLoginTest, MalformedExecValuesNameNoProgram) {
    // Rejected in turn: empty or blank, an unterminated quote, text right after a closing quote,
    // the unknown escape \q, field codes %f and %u, and an unquoted $.
    for (const std::string exec : {"", "   ", R"("/opt/unterminated)", R"("/opt/x"y)", R"("/opt/\q")", "/opt/%f",
                                   "/opt/a$b", R"("/opt/%u")"})
        EXPECT_EQ(LaunchAtLogin::execProgram(exec), std::nullopt) << exec;
    // Arguments after the program are allowed and ignored.
    EXPECT_EQ(LaunchAtLogin::execProgram("/usr/bin/vantorel --demo"), "/usr/bin/vantorel");
}

TEST(LaunchAtLoginTest, SwitchingOnWritesTheEntryAndOffRemovesIt) {
    TempDir home;
    // Neither config nor autostart exists yet, so enable has to create them.
    const auto dir = home.path / "config" / "autostart"; // made on the way
    const fs::path exe = home.path / "with space" / R"(q"uote\$`)" / "vantorel";
    LaunchAtLogin item(dir, exe);
    EXPECT_FALSE(item.isEnabled());
    ASSERT_TRUE(item.enable());
    EXPECT_TRUE(item.isEnabled());
    EXPECT_EQ(item.file(), dir / "vantorel.desktop");
    // The entry is written with mode 0644.
    EXPECT_EQ(fs::status(item.file()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    // Only the entry is left: no temporary file beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

    // Another copy of the program at another path does not count it as its own.
    EXPECT_FALSE(LaunchAtLogin(dir, "/usr/bin/vantorel").isEnabled());

    // Enabling again replaces the file instead of adding a second one.
    EXPECT_TRUE(item.enable()); // again: replaced, still one file
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    ASSERT_TRUE(item.disable());
    EXPECT_FALSE(fs::exists(item.file()));
    EXPECT_FALSE(item.isEnabled());
    // Disabling when there is no file still reports success.
    EXPECT_TRUE(item.disable()); // nothing there: nothing to do
}

TEST(LaunchAtLoginTest, OnlyAnEntryOfOursThatRunsUsCountsAsOn) {
    TempDir home;
    const fs::path exe = "/usr/bin/vantorel";
    LaunchAtLogin item(home.path, exe);
    const auto ours = LaunchAtLogin::entryText(exe);
    struct Case {
        const char* name;
        std::string text;
        bool enabled;
    };
    const Case cases[] = {
        {"ours", ours, true},
        {"ours with CRLF", [&] {
             std::string s;
             for (char c : ours) s += c == '\n' ? std::string("\r\n") : std::string(1, c);
             return s;
         }(), true},
        {"not ours", "[Desktop Entry]\nType=Application\nExec=/usr/bin/vantorel\n", false},
        {"hidden", ours + "Hidden=true\n", false},
        {"disabled by the desktop", "[Desktop Entry]\nExec=/usr/bin/vantorel\nX-GNOME-Autostart-enabled=false\nX-Vantorel-Autostart=true\n", false},
        {"marker in another group", "[Desktop Entry]\nExec=/usr/bin/vantorel\n[Other]\nX-Vantorel-Autostart=true\n", false},
        {"no exec", "[Desktop Entry]\nX-Vantorel-Autostart=true\n", false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        write(item.file(), c.text);
        EXPECT_EQ(item.isEnabled(), c.enabled) << c.name;
    }

    // Switching off leaves an entry that is not ours where it is.
    const std::string foreign = "[Desktop Entry]\nType=Application\nExec=/usr/bin/vantorel --user\n";
    write(item.file(), foreign);
    // Disabling succeeds but leaves a foreign entry untouched.
    EXPECT_TRUE(item.disable());
    EXPECT_EQ(read(item.file()), foreign);
}

TEST(LaunchAtLoginTest, AFailedRenameReportsItAndLeavesNoTemporaryFile) {
    TempDir home;
    LaunchAtLogin item(home.path, "/usr/bin/vantorel");
    // A folder in the entry's place: the rename over it fails, even for root.
    write(item.file() / "keep", "x");
    EXPECT_FALSE(item.enable());
    EXPECT_FALSE(item.isEnabled());
    // Only the blocking folder is left in home: no temporary file remains after the failure.
    EXPECT_EQ(std::distance(fs::directory_iterator(home.path), fs::directory_iterator()), 1);
    EXPECT_TRUE(fs::exists(item.file() / "keep"));
}

TEST(LaunchAtLoginTest, AnAutostartPathThatIsAFileCannotBeSwitchedOn) {
    TempDir home;
    // A regular file where the autostart folder should be makes enable fail.
    write(home.path / "autostart", "not a folder");
    LaunchAtLogin item(home.path / "autostart", "/usr/bin/vantorel");
    EXPECT_FALSE(item.enable());
    EXPECT_FALSE(item.isEnabled());
}

} // namespace
} // namespace vantorel
