/*
 * Checks that PrivateFiles makes or narrows folders to mode 0700 and files to 0600 without
 * following links, and that Paths::privateRuntimeDir uses the shared folder only when it is a real
 * folder owned by this user and closed to others, and a private fallback otherwise. UsualUmask
 * sets 022 for each test, so any narrower mode must come from the code under test. Scratch gives
 * each case its own folder and removes it afterwards.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "core/support/Paths.h"
#include "core/support/PrivateFiles.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

// lstat reports on a link itself, not on its target; the mask keeps the permission and special
// bits, and a missing path gives 0.
mode_t modeOf(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

class Scratch {
public:
    Scratch() {
        char tmpl[] = "/tmp/vantorel-private-XXXXXX";
        path = ::mkdtemp(tmpl);
    }
    ~Scratch() {
        // Errors go into the error_code, so cleanup never throws from the destructor.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

// The umask a desktop session usually has, which leaves files readable by all.
class UsualUmask {
public:
    // umask returns the previous mask, which the destructor puts back.
    UsualUmask() : old_(::umask(022)) {}
    ~UsualUmask() { ::umask(old_); }

private:
    mode_t old_;
};

TEST(PrivateFiles, FoldersAndFilesAreMadeAndNarrowedForThisUserAlone) {
    UsualUmask umask;
    Scratch scratch;
    const auto folder = scratch.path / "share" / "Vantorel";
    ASSERT_TRUE(PrivateFiles::folder(folder));
    EXPECT_EQ(modeOf(scratch.path / "share"), 0700U) << "a missing parent is made private too";
    EXPECT_EQ(modeOf(folder), 0700U);
    PrivateFiles::file(folder / "made");
    EXPECT_EQ(modeOf(folder / "made"), 0600U);

    ::chmod(folder.c_str(), 0755);
    std::ofstream(folder / "wide") << "history";
    ::chmod((folder / "wide").c_str(), 0664);
    // An existing folder at 0755 and a file at 0664 are narrowed in place.
    ASSERT_TRUE(PrivateFiles::folder(folder));
    PrivateFiles::file(folder / "wide");
    EXPECT_EQ(modeOf(folder), 0700U);
    EXPECT_EQ(modeOf(folder / "wide"), 0600U);
    std::ifstream in(folder / "wide");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "history") << "narrowing keeps the content";

    // A link is not followed: what it points at keeps its mode.
    std::ofstream(scratch.path / "elsewhere") << "x";
    ::chmod((scratch.path / "elsewhere").c_str(), 0644);
    // Both file and narrow are called on the link, and the target's 0644 must stay as it was.
    fs::create_symlink(scratch.path / "elsewhere", folder / "link");
    PrivateFiles::file(folder / "link");
    PrivateFiles::narrow(folder / "link");
    EXPECT_EQ(modeOf(scratch.path / "elsewhere"), 0644U);

    // narrow on a missing path creates nothing, and folder fails when a regular file stands in the
    // path.
    PrivateFiles::narrow(folder / "missing");
    EXPECT_FALSE(fs::exists(folder / "missing"));
    std::ofstream(scratch.path / "a-file") << "x";
    EXPECT_FALSE(PrivateFiles::folder(scratch.path / "a-file" / "below"));
}

// Without XDG_RUNTIME_DIR the lock's folder in /tmp is used only while it is
// ours; a folder someone else could have made or replaced is passed over
// for a private one.
TEST(PrivateRuntimeDir, TheSharedFolderIsUsedOnlyWhenItIsOurs) {
    UsualUmask umask;
    struct Case {
        const char* name;
        std::function<void(const fs::path& shared, const fs::path& scratch)> prepare;
        bool ours;
    };
    const Case cases[] = {
        {"missing: made for us", [](const fs::path&, const fs::path&) {}, true},
        {"ours, closed to others", [](const fs::path& s, const fs::path&) { ::mkdir(s.c_str(), 0700); }, true},
        {"ours, open to others", [](const fs::path& s, const fs::path&) {
             ::mkdir(s.c_str(), 0700);
             ::chmod(s.c_str(), 0777);
         },
         false},
        {"a link to a private folder", [](const fs::path& s, const fs::path& scratch) {
             ::mkdir((scratch / "target").c_str(), 0700);
             fs::create_symlink(scratch / "target", s);
         },
         false},
        {"a file", [](const fs::path& s, const fs::path&) { std::ofstream(s) << "x"; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch scratch;
        // Whichever path is chosen must end as a real directory at 0700, so the fallback is
        // created private when it is used.
        const auto shared = scratch.path / "vantorel-1000";
        const auto fallback = scratch.path / "home" / ".cache" / "Vantorel";
        c.prepare(shared, scratch.path);
        const auto chosen = Paths::privateRuntimeDir(shared, fallback);
        EXPECT_EQ(chosen, c.ours ? shared : fallback);
        EXPECT_EQ(modeOf(chosen), 0700U);
        EXPECT_TRUE(fs::is_directory(fs::symlink_status(chosen)));
    }
}

TEST(PrivateRuntimeDir, AnotherUsersFolderIsPassedOver) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a folder to another user";
    Scratch scratch;
    const auto shared = scratch.path / "vantorel-0";
    ::mkdir(shared.c_str(), 0700);
    // Gives the folder to another uid, which only root can do; it must be passed over even though
    // its mode is 0700.
    ASSERT_EQ(::chown(shared.c_str(), 65534, 65534), 0);
    const auto fallback = scratch.path / "cache" / "Vantorel";
    EXPECT_EQ(Paths::privateRuntimeDir(shared, fallback), fallback);
}

} // namespace
} // namespace vantorel
