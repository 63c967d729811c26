/*
 * Listens to a netlink kernel-uevent socket on a thread of its own and emits a signal for each
 * datagram isPowerSupplyEvent accepts. subscribe starts the listener under the state mutex; the
 * thread polls the socket together with an eventfd. stop writes to the eventfd so the thread
 * leaves poll, joins it and closes both descriptors, leaving them at -1 so a second stop does
 * nothing.
 */
#include "core/platform/linux/UeventPowerSupplyNotifier.h"

#include <linux/netlink.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

#include "core/support/Log.h"
#include "core/support/ProgramThread.h"

namespace vantorel {

struct UeventPowerSupplyNotifier::State {
    std::mutex mutex;
    Signal<> changed;
    int socket = -1;
    int wake = -1;
    std::thread thread;

    ~State() { stop(); }

    bool start() {
        // A later start reuses the running thread and opens no second socket.
        if (thread.joinable()) return true;
        socket = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_KOBJECT_UEVENT);
        if (socket < 0) {
            logger("PowerSource")->warn("cannot open the kernel's uevent socket: {}", std::strerror(errno));
            return false;
        }
        sockaddr_nl address{};
        address.nl_family = AF_NETLINK;
        address.nl_groups = 1; // the kernel's own events, not udev's
        if (::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            logger("PowerSource")->warn("cannot listen to kernel uevents: {}", std::strerror(errno));
            ::close(socket);
            socket = -1;
            return false;
        }
        wake = ::eventfd(0, EFD_CLOEXEC);
        // An eventfd failure closes the socket and fails without logging.
        if (wake < 0) {
            ::close(socket);
            socket = -1;
            return false;
        }
        // The thread uses this, so State must not be freed before stop has joined it, which the
        // destructor ensures.
        thread = ProgramThread::start([this] { run(); });
        return true;
    }

    void stop() {
        if (thread.joinable()) {
            const std::uint64_t one = 1;
            (void)!::write(wake, &one, sizeof one);
            thread.join();
        }
        if (socket >= 0) ::close(socket);
        if (wake >= 0) ::close(wake);
        socket = wake = -1;
    }

    void run() {
        char buffer[8192];
        for (;;) {
            pollfd fds[2] = {{socket, POLLIN, 0}, {wake, POLLIN, 0}};
            // An interrupted poll is retried; any other poll error ends the thread without a
            // message.
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            // The wake check comes first, so stop ends the loop even when events are waiting.
            if (fds[1].revents) return;
            if (!(fds[0].revents & POLLIN)) {
                if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) return;
                continue;
            }
            // A datagram longer than the buffer is cut short and its later fields are not seen.
            const ssize_t n = ::recv(socket, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n <= 0) continue; // ENOBUFS after a burst: the next event still comes
            // The signal runs every callback on this listener thread.
            if (isPowerSupplyEvent(std::string_view(buffer, static_cast<std::size_t>(n)))) changed.emit();
        }
    }
};

UeventPowerSupplyNotifier::UeventPowerSupplyNotifier() : state_(std::make_shared<State>()) {}

UeventPowerSupplyNotifier::~UeventPowerSupplyNotifier() { state_->stop(); }

std::optional<Subscription> UeventPowerSupplyNotifier::subscribe(std::function<void()> callback) {
    // Holding the lock makes concurrent first subscribes start only one thread.
    std::lock_guard lock(state_->mutex);
    if (!state_->start()) return std::nullopt;
    return state_->changed.subscribe([cb = std::move(callback)] { cb(); });
}

bool UeventPowerSupplyNotifier::isPowerSupplyEvent(std::string_view datagram) {
    // udev's rebroadcasts start with "libudev"; the kernel's with "ACTION@".
    const auto header = datagram.substr(0, datagram.find('\0'));
    // The header must contain '@' and be followed by a NUL;
    // "change@/devices/x\0SUBSYSTEM=power_supply\0" is accepted.
    if (header.find('@') == std::string_view::npos || datagram.size() == header.size()) return false;
    datagram.remove_prefix(header.size() + 1);
    while (!datagram.empty()) {
        const auto end = datagram.find('\0');
        const auto field = datagram.substr(0, end);
        if (field == "SUBSYSTEM=power_supply") return true;
        // A last field without a closing NUL is still compared once.
        if (end == std::string_view::npos) break;
        datagram.remove_prefix(end + 1);
    }
    return false;
}

} // namespace vantorel
