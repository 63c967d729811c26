/*
 * Tests that GraphicalSessionOwner::find names the account that owns the display a session points
 * at. It looks at a Wayland socket, an X11 socket or an X authority file, and only at local ones.
 * The test makes real Unix sockets and files in a temporary directory, so their owner is the
 * running account. Each Environment case lists the display variables and the X11 socket folder to
 * search. When the test runs as root it also hands a socket to another uid, to show that a
 * root-owned X socket names nobody.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/platform/linux/GraphicalSessionOwner.h"

using namespace vantorel;
namespace fs = std::filesystem;

namespace {

// A listening socket's file, as a compositor or an X server leaves it.
void makeSocket(const fs::path& path) {
    // bind creates the socket's file on disk, and the file stays after close, which is all that
    // find inspects.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // sun_path must also hold the terminating NUL that strcpy writes, so the path has to be
    // strictly shorter than the buffer.
    ASSERT_LT(path.string().size(), sizeof(addr.sun_path));
    std::strcpy(addr.sun_path, path.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0) << std::strerror(errno);
    ::close(fd);
}

} // namespace

// The files the test makes are its own account's: found means that account.
TEST(GraphicalSessionOwner, TheDisplaysSocketOrAuthorityFileNamesItsOwner) {
    char tmpl[] = "/tmp/vantorel-session-XXXXXX";
    const fs::path dir = ::mkdtemp(tmpl);
    // "run" stands in for the runtime folder and "x11" for the X socket folder. "wayland-file" is
    // a regular file, used to show that only sockets count.
    fs::create_directories(dir / "run");
    fs::create_directories(dir / "x11");
    makeSocket(dir / "run" / "wayland-1");
    const fs::path x11 = dir / "x11";
    makeSocket(x11 / "X3");
    std::ofstream(dir / "xauth") << "cookie";
    std::ofstream(dir / "run" / "wayland-file") << "not a socket";
    const std::string run = (dir / "run").string();
    const std::string xauth = (dir / "xauth").string();
    const std::optional<uid_t> me = ::getuid();
    // An X server that runs as root names nobody: as root the test hands its
    // socket to another account, and keeps one of root's to show that.
    std::optional<uid_t> xOwner = me;
    // As root, X3 goes to uid 4321 so the X cases expect that account. X5 stays root's, so display
    // :5 names nobody unless an authority file is given (checked after the table).
    const bool root = ::geteuid() == 0;
    if (root) {
        xOwner = 4321;
        ASSERT_EQ(::chown((x11 / "X3").c_str(), *xOwner, *xOwner), 0);
        makeSocket(x11 / "X5");
    }

    // The X display ":3.0" and "unix:3" both resolve to socket X3 in x11SocketDir. "host:3" is
    // remote and yields nothing. The authority file is used only when a display is set and only
    // when its path is absolute. A bare Wayland name needs runtimeDir to resolve.
    const struct {
        const char* name;
        GraphicalSessionOwner::Environment env;
        std::optional<uid_t> owner;
    } cases[] = {
        {"nothing named", {.x11SocketDir = x11}, std::nullopt},
        {"a Wayland socket in the runtime folder", {.waylandDisplay = "wayland-1", .runtimeDir = run, .x11SocketDir = x11}, me},
        {"a Wayland socket by its path", {.waylandDisplay = run + "/wayland-1", .x11SocketDir = x11}, me},
        {"a relative name without a runtime folder", {.waylandDisplay = "wayland-1", .x11SocketDir = x11}, std::nullopt},
        {"a file that is no socket", {.waylandDisplay = "wayland-file", .runtimeDir = run, .x11SocketDir = x11}, std::nullopt},
        {"a missing socket", {.waylandDisplay = "wayland-9", .runtimeDir = run, .x11SocketDir = x11}, std::nullopt},
        {"the X server's socket", {.display = ":3.0", .x11SocketDir = x11}, xOwner},
        {"the X server's socket, unix form", {.display = "unix:3", .x11SocketDir = x11}, xOwner},
        {"no socket for that server", {.display = ":4", .x11SocketDir = x11}, std::nullopt},
        {"the authority file", {.display = ":4", .xauthority = xauth, .x11SocketDir = x11}, me},
        {"a remote display", {.display = "host:3", .x11SocketDir = x11}, std::nullopt},
        {"an authority file without a display", {.xauthority = xauth, .x11SocketDir = x11}, std::nullopt},
        {"a relative authority path", {.display = ":4", .xauthority = "xauth", .x11SocketDir = x11}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(GraphicalSessionOwner::find(c.env), c.owner) << c.name;
    if (root) {
        // The root-owned X5 socket alone gives no owner, but with the authority file the owner is
        // the running account.
        EXPECT_EQ(GraphicalSessionOwner::find({.display = ":5", .x11SocketDir = x11}), std::nullopt);
        EXPECT_EQ(GraphicalSessionOwner::find({.display = ":5", .xauthority = xauth, .x11SocketDir = x11}), me);
    }
    fs::remove_all(dir);
}
