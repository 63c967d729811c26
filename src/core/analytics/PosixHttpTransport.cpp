#include "core/analytics/PosixHttpTransport.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string_view>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/support/Log.h"

namespace vantorel {
namespace {

using SteadyClock = std::chrono::steady_clock;

struct Target {
    std::string host;
    std::string port = "80";
    std::string path = "/";
};

std::optional<Target> parse(std::string_view url) {
    constexpr std::string_view scheme = "http://";
    if (url.substr(0, scheme.size()) != scheme) return std::nullopt;
    url.remove_prefix(scheme.size());
    Target t;
    const auto slash = url.find('/');
    std::string_view authority = url.substr(0, slash);
    if (slash != std::string_view::npos) t.path = std::string(url.substr(slash));
    const auto colon = authority.rfind(':');
    if (colon != std::string_view::npos) {
        t.port = std::string(authority.substr(colon + 1));
        authority = authority.substr(0, colon);
    }
    t.host = std::string(authority);
    if (t.host.empty() || t.port.empty()) return std::nullopt;
    // A CR, LF or space in the host or path would break the request line or add header lines, so
    // such URLs are refused.
    for (char c : t.host + t.path)
        if (c == '\r' || c == '\n' || c == ' ') return std::nullopt;
    return t;
}

// Owns one descriptor and closes it once; copying is deleted so two owners cannot close it.
class Socket {
public:
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() {
        if (fd_ >= 0) ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// Milliseconds left before the deadline, at least 0.
int remaining(SteadyClock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits in short slices so that a cancellation ends the wait promptly.
bool waitFor(int fd, short events, SteadyClock::time_point deadline, const std::atomic<bool>* cancelled) {
    // Returns true once poll reports any event, error or hang-up included, which the caller then
    // meets in getsockopt, send or recv. EINTR retries; cancellation or the deadline returns
    // false.
    constexpr int sliceMs = 50;
    for (;;) {
        if (cancelled && cancelled->load()) return false;
        const int left = remaining(deadline);
        if (left == 0) return false;
        pollfd p{fd, events, 0};
        const int r = ::poll(&p, 1, std::min(left, sliceMs));
        if (r > 0) return true;
        if (r < 0 && errno != EINTR) return false;
    }
}

std::optional<int> connectTo(const Target& t, SteadyClock::time_point deadline, const std::atomic<bool>* cancelled) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(t.host.c_str(), t.port.c_str(), &hints, &found) != 0 || !found) return std::nullopt;
    std::optional<int> result;
    // Tries the addresses in resolver order until one connects, the list ends or time runs out.
    for (addrinfo* a = found; a && !result && remaining(deadline) > 0; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        // A connect that finishes at once or later becomes writable still needs SO_ERROR to show
        // whether it actually succeeded.
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0 ||
            (errno == EINPROGRESS && waitFor(fd, POLLOUT, deadline, cancelled))) {
            int error = 0;
            socklen_t len = sizeof error;
            if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0) {
                result = fd;
                // continue skips the close, and because result is now set the loop ends; the open
                // descriptor passes to the caller.
                continue;
            }
        }
        ::close(fd);
    }
    ::freeaddrinfo(found);
    return result;
}

} // namespace

std::optional<int> PosixHttpTransport::post(const std::string& url, const std::string& contentType,
                                            const std::string& body, double timeoutSeconds,
                                            const std::atomic<bool>* cancelled) {
    const auto target = parse(url);
    if (!target) {
        logger("analytics")->warn("endpoint is not a plain http URL; nothing is sent");
        return std::nullopt;
    }
    // One deadline covers connecting, sending and receiving; 2 s gives 2000 ms. A zero or negative
    // timeout leaves no time, so no address is tried.
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(static_cast<long long>(timeoutSeconds * 1000));
    const auto fd = connectTo(*target, deadline, cancelled);
    if (!fd) return std::nullopt;
    Socket socket(*fd);

    // Content-Length lets the server read the body without chunking, and Connection: close asks it
    // to close the connection after answering.
    std::string request = "POST " + target->path + " HTTP/1.1\r\nHost: " + target->host +
                          "\r\nContent-Type: " + contentType + "\r\nContent-Length: " + std::to_string(body.size()) +
                          "\r\nConnection: close\r\n\r\n" + body;
    std::string_view pending = request;
    // send may accept only part of the buffer; the rest goes out once the socket is writable
    // again. MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE.
    while (!pending.empty()) {
        if (!waitFor(socket.fd(), POLLOUT, deadline, cancelled)) return std::nullopt;
        const auto n = ::send(socket.fd(), pending.data(), pending.size(), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return std::nullopt;
        }
        pending.remove_prefix(static_cast<std::size_t>(n));
    }

    // Only the status line matters; read until it is complete.
    std::string head;
    char buffer[512];
    // Reading stops at the first CRLF, at 4096 bytes, or when the peer closes; the status is then
    // taken from whatever arrived.
    while (head.find("\r\n") == std::string::npos && head.size() < 4096) {
        if (!waitFor(socket.fd(), POLLIN, deadline, cancelled)) return std::nullopt;
        const auto n = ::recv(socket.fd(), buffer, sizeof buffer, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // 0 means the peer closed, and any other error also ends reading with what has arrived.
        if (n <= 0) break;
        head.append(buffer, static_cast<std::size_t>(n));
    }
    // "HTTP/1.1 204 No Content"
    const auto space = head.find(' ');
    // Requires the HTTP/ prefix and three characters after the first space; anything else yields
    // nothing.
    if (head.rfind("HTTP/", 0) != 0 || space == std::string::npos || head.size() < space + 4) return std::nullopt;
    int status = 0;
    // Builds the number digit by digit: '2', '0', '4' give 2, then 20, then 204.
    for (std::size_t i = space + 1; i < space + 4; ++i) {
        if (head[i] < '0' || head[i] > '9') return std::nullopt;
        status = status * 10 + (head[i] - '0');
    }
    return status;
}

} // namespace vantorel
