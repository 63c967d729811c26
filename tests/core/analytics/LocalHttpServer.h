/*
 * Runs an HTTP or HTTPS server for tests on a kernel-chosen loopback port, on one background
 * thread started by the constructor. That thread polls for connections every 20 ms until the
 * destructor sets the stop flag. It counts each connection, then either holds the socket open
 * unanswered or reads one request, keeps its body, answers 204 and closes. The connection count
 * and the body list are changed under one mutex, and a condition variable wakes the wait methods.
 * The destructor joins the thread before closing the held sockets and freeing the TLS context.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace vantorel::testing {

// A one-thread HTTP server on 127.0.0.1 that keeps every request body,
// plain or over TLS with the certificate it is given. A silent server
// accepts connections and never answers (not even the TLS handshake).
class LocalHttpServer {
public:
    // Paths of a certificate chain file and its private key in PEM form.
    struct Tls {
        std::filesystem::path certificate;
        std::filesystem::path key;
    };

    // A TLS setup that cannot load its certificate or key throws before any socket or thread
    // exists.
    explicit LocalHttpServer(bool answers = true, std::optional<Tls> tls = std::nullopt) : answers_(answers) {
        if (tls) {
            tls_ = SSL_CTX_new(TLS_server_method());
            if (!tls_ || SSL_CTX_use_certificate_chain_file(tls_, tls->certificate.c_str()) != 1 ||
                SSL_CTX_use_PrivateKey_file(tls_, tls->key.c_str(), SSL_FILETYPE_PEM) != 1)
                throw std::runtime_error("the test server cannot load its certificate");
        }
        // The address keeps port 0 from value initialisation, so bind lets the kernel choose a
        // port, which getsockname then reads back.
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 16);
        socklen_t len = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &len);
        // The port is stored before the thread starts, so port() and url() are ready as soon as
        // construction returns.
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    // serve checks the flag after each poll of at most 20 ms, so the join waits at most that long
    // plus any request being handled.
    ~LocalHttpServer() {
        stop_ = true;
        thread_.join();
        for (int fd : held_) ::close(fd);
        ::close(listener_);
        if (tls_) SSL_CTX_free(tls_);
    }

    int port() const { return port_; }
    std::string url(const std::string& path = "/v1/") const {
        // The scheme follows whether a TLS context was loaded, and the host is always 127.0.0.1.
        return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
    }
    // Read without the mutex, since the count is atomic.
    int connections() const { return connections_; }
    std::vector<std::string> bodies() const {
        std::lock_guard guard(mutex_);
        return bodies_;
    }
    // Waits for at least `count` bodies; false after the time bound.
    bool waitForBodies(std::size_t count, std::chrono::milliseconds bound = std::chrono::seconds(10)) {
        std::unique_lock lock(mutex_);
        // The predicate is checked under the mutex, and serve appends bodies under the same mutex
        // before notifying, so no wake-up is lost.
        return arrived_.wait_for(lock, bound, [&] { return bodies_.size() >= count; });
    }
    // Waits for at least `count` accepted connections; false after the time bound.
    bool waitForConnections(int count, std::chrono::milliseconds bound = std::chrono::seconds(10)) {
        std::unique_lock lock(mutex_);
        // connections_ is atomic but still incremented under mutex_, so this predicate cannot miss
        // the notify that follows.
        return arrived_.wait_for(lock, bound, [&] { return connections_ >= count; });
    }

private:
    void serve() {
        // OpenSSL writes with write(): a client that hung up must not end the
        // test program. A blocked SIGPIPE only stays pending on this thread.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        while (!stop_) {
            // The 20 ms timeout lets the loop see stop_ even when no client connects.
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            {
                std::lock_guard guard(mutex_);
                ++connections_;
            }
            arrived_.notify_all();
            if (!answers_) {
                // A silent server neither reads nor does the TLS handshake. The socket stays open
                // until the destructor, so the client waits until its own deadline.
                held_.push_back(fd);
                continue;
            }
            // A client that stalls or gives up never holds the server for long.
            timeval bound{2, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
            ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &bound, sizeof bound);
            if (tls_) {
                SSL* ssl = SSL_new(tls_);
                SSL_set_fd(ssl, fd);
                // A client that refuses the certificate ends the handshake here.
                if (SSL_accept(ssl) == 1) {
                    handle([ssl](char* b, int n) { return SSL_read(ssl, b, n); },
                           [ssl](const char* b, int n) { return SSL_write(ssl, b, n); });
                    // The connection is shut down only after a successful handshake, but the SSL
                    // object is freed in both cases.
                    SSL_shutdown(ssl);
                }
                SSL_free(ssl);
                // OpenSSL keeps its error queue per thread, so clearing it stops one connection's
                // failure from lingering into the next.
                ERR_clear_error();
            } else {
                // Plain sockets use MSG_NOSIGNAL on send, so a closed peer gives an error instead
                // of SIGPIPE.
                handle([fd](char* b, int n) { return static_cast<int>(::recv(fd, b, static_cast<std::size_t>(n), 0)); },
                       [fd](const char* b, int n) {
                           return static_cast<int>(::send(fd, b, static_cast<std::size_t>(n), MSG_NOSIGNAL));
                       });
            }
            ::close(fd);
        }
    }

    // Reads until the header end and the Content-Length bytes after it have arrived. With no
    // Content-Length the body is taken as empty. If the peer closes or a read fails or times out
    // first, nothing is stored and no response is sent.
    void handle(const std::function<int(char*, int)>& read, const std::function<int(const char*, int)>& write) {
        std::string request;
        char buffer[4096];
        std::size_t headerEnd = std::string::npos;
        std::size_t length = 0;
        for (;;) {
            const int n = read(buffer, sizeof buffer);
            if (n <= 0) return;
            request.append(buffer, static_cast<std::size_t>(n));
            // The header end is searched for only until it is first found. The length header must
            // match "Content-Length: " exactly, and 16 is that text's length.
            if (headerEnd == std::string::npos && (headerEnd = request.find("\r\n\r\n")) != std::string::npos) {
                const auto at = request.find("Content-Length: ");
                if (at != std::string::npos) length = std::stoul(request.substr(at + 16));
            }
            // For example, a header end at offset 100 with a length of 11 needs at least 100 + 4 +
            // 11 = 115 bytes.
            if (headerEnd != std::string::npos && request.size() >= headerEnd + 4 + length) break;
        }
        {
            std::lock_guard guard(mutex_);
            // Bytes past the declared length are dropped from the stored body.
            bodies_.push_back(request.substr(headerEnd + 4, length));
        }
        arrived_.notify_all();
        const std::string response = "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n";
        // The write result is ignored, and serve closes the socket after this returns.
        write(response.data(), static_cast<int>(response.size()));
    }

    const bool answers_;
    SSL_CTX* tls_ = nullptr;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    // Touched only by the serve thread until the destructor has joined it.
    std::vector<int> held_;
    // mutable so the const bodies() can lock it.
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<std::string> bodies_;
    std::thread thread_;
};

} // namespace vantorel::testing
