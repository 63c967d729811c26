// What the popover says when the store file cannot be used at start: the
// session is kept in memory, and why; never that the history was damaged.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/settings/AnnouncementService.h"
#include "core/store/AppDatabase.h"
#include "core/text/Strings.h"
#include "core/viewmodel/InterruptionNotices.h"

using namespace vantorel;
namespace fs = std::filesystem;

namespace {

const Instant kNow = Instant::fromMillis(1'740'817'890'750);
constexpr int kSkip = 77;

// A private mount namespace with a small tmpfs at `dir`, filled to the last
// byte. False where this process may not mount.
bool fullFilesystemAt(const fs::path& dir) {
    if (::unshare(CLONE_NEWNS) != 0 && ::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=1m") != 0) return false;
    return true;
}

void fill(const fs::path& dir) {
    std::ofstream filler(dir / "filler", std::ios::binary);
    const std::string block(4096, 'f');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) filler.flush();
}

std::string expectedDetail(StoreUnavailable why) {
    return why == StoreUnavailable::diskFull ? Strings::noticeMemoryFull() : Strings::noticeMemoryReadOnly();
}

// Opens the store in a child, as a start would, and checks what the
// announcement and its notice say. The child's exit code is the verdict.
int startAndCheck(const fs::path& file, StoreUnavailable why) {
    MemoryPreferences prefs;
    ManualClock clock(kNow);
    auto db = AppDatabase::makeShared(file, prefs, clock, {});
    if (!db->isInMemory()) return 1;
    AnnouncementService announcements(prefs, [&db] { return db->unavailable(); });
    const auto shown = announcements.current(SavingsSummary{});
    if (shown != AnnouncementService::Announcement(AnnouncementService::KeptInMemory{why})) return 2;
    const PopoverNotice notice = InterruptionNotices::announcement(*shown, {});
    if (notice.title != Strings::noticeMemoryTitle() || notice.detail != expectedDetail(why)) return 3;
    if (notice.title == Strings::noticeHistoryTitle() || prefs.contains(AppDatabase::recoveredAtKey)) return 4;
    return 0;
}

} // namespace

TEST(StoreNotice, AReadOnlyStoreAndAFullDiskShowTheInMemoryNotice) {
    struct Case {
        const char* name;
        // Runs in the child; returns the store file, or nothing to skip.
        std::function<std::optional<fs::path>(const fs::path& dir)> arrange;
        StoreUnavailable why;
    };
    const auto makeStore = [](const fs::path& file) {
        MemoryPreferences prefs;
        AppDatabase::makeShared(file, prefs, SystemClock::shared(), {});
    };
    const std::vector<Case> cases = {
        {"a store this user may only read",
         [&](const fs::path& dir) -> std::optional<fs::path> {
             const auto file = dir / "vantorel.sqlite";
             makeStore(file);
             ::chmod(dir.c_str(), 0777);
             ::chmod(file.c_str(), 0444);
             // Permissions bind root only once it is someone else.
             if (::geteuid() == 0 && ::setuid(65534) != 0) return std::nullopt;
             return file;
         },
         StoreUnavailable::readOnly},
        {"a first start on a full disk",
         [](const fs::path& dir) -> std::optional<fs::path> {
             if (!fullFilesystemAt(dir)) return std::nullopt;
             fill(dir);
             return dir / "Vantorel" / "vantorel.sqlite";
         },
         StoreUnavailable::diskFull},
        {"a store with history on a full disk",
         [&](const fs::path& dir) -> std::optional<fs::path> {
             if (!fullFilesystemAt(dir)) return std::nullopt;
             const auto file = dir / "vantorel.sqlite";
             makeStore(file);
             fill(dir);
             return file;
         },
         StoreUnavailable::diskFull},
    };
    std::vector<std::string> skipped;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        char tmpl[] = "/tmp/vantorel-notice-XXXXXX";
        const fs::path dir = ::mkdtemp(tmpl);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const auto file = c.arrange(dir);
            ::_exit(file ? startAndCheck(*file, c.why) : kSkip);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        std::error_code ec;
        fs::remove_all(dir, ec);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        if (WEXITSTATUS(status) == kSkip) {
            skipped.emplace_back(c.name);
            continue;
        }
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: on disk, 2: no in-memory announcement or another reason, "
                                             "3: not the in-memory notice, 4: the damaged-history notice";
    }
    if (!skipped.empty())
        GTEST_SKIP() << "skipped " << skipped.size()
                     << " case(s): this process may neither mount a tmpfs in a private mount namespace nor "
                        "become another user (needs root or user namespaces)";
}
