/*
 * Turns SIGINT and SIGTERM into terminationRequested: the handler writes the signal number as one
 * byte into a non-blocking pipe, and a notifier on the read end emits it on the event loop's
 * thread. The pipe ends live at file scope, so the static handler can reach them.
 */
#include "desktop/shell/UnixSignalWatcher.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace vantorel {
namespace {
int pipeFds[2] = {-1, -1};
}

UnixSignalWatcher::UnixSignalWatcher(QObject* parent) : QObject(parent) {
    // If the pipe cannot be made, no handler is installed and the signals keep their default
    // action.
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    notifier_ = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        unsigned char sig = 0;
        while (::read(pipeFds[0], &sig, 1) == 1) Q_EMIT terminationRequested(sig);
    });
    struct sigaction sa{};
    sa.sa_handler = &UnixSignalWatcher::handle;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

UnixSignalWatcher::~UnixSignalWatcher() {
    // Default handlers come back before the pipe closes, so no later signal reaches the handler.
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    if (pipeFds[0] >= 0) ::close(pipeFds[0]);
    if (pipeFds[1] >= 0) ::close(pipeFds[1]);
    pipeFds[0] = pipeFds[1] = -1;
}

void UnixSignalWatcher::handle(int signalNumber) {
    const unsigned char sig = static_cast<unsigned char>(signalNumber);
    // Non-blocking, so a full pipe drops the byte instead of stalling the handler.
    if (pipeFds[1] >= 0) [[maybe_unused]] auto n = ::write(pipeFds[1], &sig, 1);
}

} // namespace vantorel
