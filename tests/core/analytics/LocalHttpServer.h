#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vantorel::testing {

// A one-thread HTTP server on 127.0.0.1 that keeps every request body. A
// silent server accepts connections and never answers.
class LocalHttpServer {
public:
    explicit LocalHttpServer(bool answers = true) : answers_(answers) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 16);
        socklen_t len = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &len);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~LocalHttpServer() {
        stop_ = true;
        thread_.join();
        for (int fd : held_) ::close(fd);
        ::close(listener_);
    }

    std::string url(const std::string& path = "/v1/") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    int connections() const { return connections_; }
    std::vector<std::string> bodies() const {
        std::lock_guard guard(mutex_);
        return bodies_;
    }
    // Waits for at least `count` bodies; false after the time bound.
    bool waitForBodies(std::size_t count, std::chrono::milliseconds bound = std::chrono::seconds(10)) {
        std::unique_lock lock(mutex_);
        return arrived_.wait_for(lock, bound, [&] { return bodies_.size() >= count; });
    }

private:
    void serve() {
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            ++connections_;
            if (!answers_) {
                held_.push_back(fd);
                continue;
            }
            handle(fd);
            ::close(fd);
        }
    }

    void handle(int fd) {
        std::string request;
        char buffer[4096];
        std::size_t headerEnd = std::string::npos;
        std::size_t length = 0;
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 2000) <= 0) return;
            const auto n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) return;
            request.append(buffer, static_cast<std::size_t>(n));
            if (headerEnd == std::string::npos && (headerEnd = request.find("\r\n\r\n")) != std::string::npos) {
                const auto at = request.find("Content-Length: ");
                if (at != std::string::npos) length = std::stoul(request.substr(at + 16));
            }
            if (headerEnd != std::string::npos && request.size() >= headerEnd + 4 + length) break;
        }
        {
            std::lock_guard guard(mutex_);
            bodies_.push_back(request.substr(headerEnd + 4, length));
        }
        arrived_.notify_all();
        const std::string response = "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n";
        ::send(fd, response.data(), response.size(), MSG_NOSIGNAL);
    }

    const bool answers_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::vector<int> held_;
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<std::string> bodies_;
    std::thread thread_;
};

} // namespace vantorel::testing
