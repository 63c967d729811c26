// The real program started by root on a desktop whose user is another
// account: that user's busy process, and root's own, are the user's
// applications, whatever the accounts' numbers.
#include <gtest/gtest.h>

#include <grp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/pipeline/EnergyImpactGroupingService.h"
#include "core/store/AppDatabase.h"
#include "core/store/Connection.h"
#include "core/store/Statement.h"
#include "core/support/Json.h"
#include "core/support/Preferences.h"
#include "support/ScriptedProgram.h"

using namespace vantorel;
using namespace vantorel::scripted;

namespace {

// Below 1000 on purpose: the number does not make an account the system's.
constexpr uid_t desktopUID = 977;

// A child of the given account that keeps a quarter of a CPU busy, so the
// test costs little beside the others.
pid_t spawnWorker(uid_t uid) {
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    if (uid != ::getuid() &&
        (::setgroups(0, nullptr) != 0 || ::setresgid(uid, uid, uid) != 0 || ::setresuid(uid, uid, uid) != 0))
        ::_exit(1);
    // Set after the change of account, which clears it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(0);
    for (;;) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(5);
        volatile std::uint64_t n = 0;
        while (std::chrono::steady_clock::now() < until) n = n + 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
}

// The compositor's socket: its owner is the desktop's user.
bool makeDesktopSocket(const fs::path& path, uid_t owner) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof(addr.sun_path) - 1);
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
                    ::chown(path.c_str(), owner, owner) == 0;
    ::close(fd);
    return ok;
}

// Whether some stored window lists every one of `pids`; the store is read
// while the program writes it.
bool storeLists(const fs::path& file, const std::vector<pid_t>& pids) {
    if (!fs::exists(file)) return false;
    try {
        auto db = Connection::open(file, 1000);
        auto st = db.prepare("SELECT processEnergyList FROM energyWindow");
        while (st.step()) {
            const auto column = st.column(0);
            const std::string* text = column.text();
            const auto list = text ? parseJson(*text) : std::nullopt;
            if (!list || !list->is_array()) continue;
            std::size_t found = 0;
            for (const pid_t pid : pids)
                for (const auto& p : *list)
                    if (p.is_object() && p.value("pid", 0) == pid) {
                        ++found;
                        break;
                    }
            if (found == pids.size()) return true;
        }
    } catch (const std::exception&) {
        // Not made yet, or busy: the next look.
    }
    return false;
}

} // namespace

TEST(DesktopUserProgram, RunAsRootItListsTheDesktopUsersBusyProcessAsTheUsersApplication) {
    if (::geteuid() != 0) GTEST_SKIP() << "skipped: the program must be started by root (run the test as root)";
    std::string why;
    if (!canBindOverSys(why)) GTEST_SKIP() << "skipped: " << why;

    char tmpl[] = "/tmp/vantorel-desktop-user-XXXXXX";
    const Home home{mkdtemp(tmpl)};
    const std::shared_ptr<void> removeHome(nullptr, [&](void*) {
        std::error_code ec;
        fs::remove_all(home.dir, ec);
    });
    fs::create_directories(home.dir / "run");
    ::chmod((home.dir / "run").c_str(), 0700);
    ASSERT_TRUE(makeDesktopSocket(home.dir / "run" / "wayland-desktop", desktopUID)) << std::strerror(errno);
    std::optional<ScriptedBattery> battery(std::in_place, home.supplies());

    std::vector<pid_t> workers;
    const std::shared_ptr<void> endWorkers(nullptr, [&](void*) {
        for (const pid_t pid : workers) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    });
    const pid_t usersWorker = spawnWorker(desktopUID);
    ASSERT_GT(usersWorker, 0);
    workers.push_back(usersWorker);
    const pid_t ownWorker = spawnWorker(::getuid());
    ASSERT_GT(ownWorker, 0);
    workers.push_back(ownWorker);

    const pid_t program = launch(home, 1, VANTOREL_EXECUTABLE, {{"WAYLAND_DISPLAY", "wayland-desktop"}});
    ASSERT_GT(program, 0);
    // The first accounted sample writes the open window, 10 to 30 s after the start.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(150);
    bool listed = false;
    int status = 0;
    bool ended = false;
    while (!listed && std::chrono::steady_clock::now() < deadline) {
        if (::waitpid(program, &status, WNOHANG) == program) {
            ended = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
        listed = storeLists(home.store(), workers);
    }
    if (!ended) {
        ::kill(program, SIGTERM);
        ::waitpid(program, &status, 0);
    }
    const std::string log = readAll(home.log(1));
    ASSERT_FALSE(ended) << "the program ended early (status " << status << "):\n" << log;
    ASSERT_TRUE(listed) << "no window lists both workers within 150 s:\n" << log;
    EXPECT_NE(log.find("desktop user: another account"), std::string::npos) << log;

    // The stored records, grouped as every list groups them.
    MemoryPreferences prefs;
    auto db = AppDatabase::makeShared(home.store(), prefs, SystemClock::shared(), {});
    std::vector<EnergyWindow> windows = db->completedWindows(Instant::fromSeconds(0)).toVector();
    if (auto open = db->loadCurrentWindow()) windows.push_back(*open);
    std::vector<ProcessEnergyImpact> impacts;
    for (const auto& w : windows)
        for (const auto& p : w.processEnergyList)
            impacts.push_back({.id = p.key(),
                               .timestamp = w.timestamp,
                               .name = fs::path(p.path).filename().string(),
                               .pid = p.pid,
                               .ppid = p.ppid,
                               .path = p.path,
                               .bundleID = p.bundleID,
                               .ownerPath = p.ownerPath,
                               .ownerBundleID = p.ownerBundleID,
                               .isSystem = p.isSystem,
                               .energy = p.energyWh});
    const auto groups = EnergyImpactGroupingService().group(impacts);
    for (const pid_t pid : workers) {
        SCOPED_TRACE(pid == usersWorker ? "the desktop user's process" : "root's own process");
        const GroupEnergyImpact* found = nullptr;
        for (const auto& g : groups)
            for (const auto& m : g.processEnergyImpacts)
                if (m.pid == pid) found = &g;
        ASSERT_NE(found, nullptr);
        EXPECT_FALSE(found->isSystem) << found->id;
        EXPECT_GT(found->energy, 0);
    }
}
