/*
 * Posts one body through libcurl's multi interface, so the wait is cut into slices and a cancel
 * flag is checked between them. post parses the URL with curl's URL API and accepts only the http
 * and https schemes. It then sets up one easy handle with TLS checks, no proxy, no redirects and a
 * socket-open callback that limits plain http to loopback addresses, and drives it until it
 * finishes, is cancelled or passes the deadline. A Guard shared with that callback records any
 * refused address, so the warning is logged after the loop. curl's global setup runs once per
 * process, from the constructor.
 */
#include "core/analytics/CurlHttpTransport.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>

#include "core/support/Log.h"

namespace vantorel {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Never blocks longer than this between looks at the cancel flag.
constexpr long pollSliceMs = 50;

std::shared_ptr<spdlog::logger> log() { return logger("HttpTransport"); }

// curl_global_init must run before any handle is made; call_once runs it a single time even when
// constructors race on several threads.
void initializeOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// These deleters let unique_ptr release each curl object on every early return of post.
struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

bool isLoopback(const curl_sockaddr& address) {
    sockaddr_storage storage{};
    std::memcpy(&storage, &address.addr, std::min<std::size_t>(address.addrlen, sizeof storage));
    if (storage.ss_family == AF_INET) {
        const auto& in = reinterpret_cast<const sockaddr_in&>(storage);
        return (ntohl(in.sin_addr.s_addr) >> 24) == 127;
    }
    if (storage.ss_family == AF_INET6) {
        const auto& in6 = reinterpret_cast<const sockaddr_in6&>(storage).sin6_addr;
        return IN6_IS_ADDR_LOOPBACK(&in6) || (IN6_IS_ADDR_V4MAPPED(&in6) && in6.s6_addr[12] == 127);
    }
    return false;
}

// Shared with openSocket through CURLOPT_OPENSOCKETDATA. It lives on post's stack, so it outlives
// every callback made inside the perform loop.
struct Guard {
    bool loopbackOnly = false;
    bool refused = false;
};

// Every address curl is about to connect to passes here, so a name that
// resolves elsewhere cannot take plain http off the machine.
curl_socket_t openSocket(void* context, curlsocktype, curl_sockaddr* address) {
    auto* guard = static_cast<Guard*>(context);
    // Returning CURL_SOCKET_BAD denies curl this address. refused stays set even if another
    // address later connects.
    if (guard->loopbackOnly && !isLoopback(*address)) {
        guard->refused = true;
        return CURL_SOCKET_BAD;
    }
    // SOCK_CLOEXEC keeps the socket out of any program started by exec.
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

// Claims every byte so curl sees no write error; the response body is dropped.
std::size_t discardBody(char*, std::size_t size, std::size_t count, void*) { return size * count; }

// Lowers ASCII letters only, regardless of locale, so "HTTPS" compares equal to "https".
std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

} // namespace

CurlHttpTransport::CurlHttpTransport() : CurlHttpTransport(Options{}) {}

CurlHttpTransport::CurlHttpTransport(Options options) : options_(std::move(options)) { initializeOnce(); }

std::optional<int> CurlHttpTransport::post(const std::string& url, const std::string& contentType,
                                           const std::string& body, double timeoutSeconds,
                                           const std::atomic<bool>* cancelled) {
    // A negative timeout clamps to zero, which ends the loop at its first deadline check. For
    // example, 2.5 s gives a deadline 2500 ms from now.
    const auto deadline =
        SteadyClock::now() + std::chrono::milliseconds(static_cast<long long>(std::max(timeoutSeconds, 0.0) * 1000));

    std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
    std::string scheme;
    // A URL curl cannot parse leaves scheme empty, and the check below rejects it.
    if (parsed && curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* part = nullptr;
        if (curl_url_get(parsed.get(), CURLUPART_SCHEME, &part, 0) == CURLUE_OK && part) scheme = lowered(part);
        curl_free(part);
    }
    if (scheme != "https" && scheme != "http") {
        log()->warn("the endpoint is neither https nor http; nothing is sent");
        return std::nullopt;
    }

    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    if (!easy || !multi) return std::nullopt;
    // If the first append fails, headers stays null and the request goes out without these
    // headers.
    std::unique_ptr<curl_slist, ListDeleter> headers(curl_slist_append(nullptr, ("Content-Type: " + contentType).c_str()));
    // No "Expect: 100-continue" round trip before a larger body.
    if (headers) curl_slist_append(headers.get(), "Expect:");

    // Only plain http is confined to loopback; https relies on the certificate checks below.
    Guard guard{.loopbackOnly = scheme == "http"};
    char error[CURL_ERROR_SIZE] = {};
    CURL* e = easy.get();
    // The easy handle uses the already parsed URL, so it connects to exactly the URL whose scheme
    // was accepted. parsed is declared before easy and so is destroyed after it.
    curl_easy_setopt(e, CURLOPT_CURLU, parsed.get());
    // Limits this transfer to the one accepted scheme.
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, scheme.c_str());
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_PROXY, ""); // never through a proxy from the environment
    // Stops curl from using signals for its timeouts, which is needed when post runs off the main
    // thread.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
#if LIBCURL_VERSION_NUM >= 0x075700
    // A request given up while the name is still resolving does not wait
    // for the lookup: its thread finishes on its own.
    curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);
#endif
    curl_easy_setopt(e, CURLOPT_OPENSOCKETFUNCTION, openSocket);
    curl_easy_setopt(e, CURLOPT_OPENSOCKETDATA, &guard);
    // These three settings check the peer's certificate chain, check that the certificate names
    // the host, and refuse anything below TLS 1.2.
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    // Clearing CAPATH leaves the given file as the only source of trust.
    if (!options_.caFile.empty()) {
        curl_easy_setopt(e, CURLOPT_CAINFO, options_.caFile.c_str());
        curl_easy_setopt(e, CURLOPT_CAPATH, static_cast<const char*>(nullptr));
    }
    // At least 1 ms, because curl reads a timeout of 0 as no timeout at all. A zero budget
    // therefore stays bounded.
    const long timeoutMs = std::max(1L, static_cast<long>(std::max(timeoutSeconds, 0.0) * 1000));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    // The explicit size sends the body byte for byte without strlen. curl does not copy
    // POSTFIELDS, so body must stay alive through the loop, and as the caller's reference it does.
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(e, CURLOPT_USERAGENT, "Vantorel");
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, discardBody);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, error);

    if (curl_multi_add_handle(multi.get(), e) != CURLM_OK) return std::nullopt;
    std::optional<CURLcode> result;
    // Each pass checks the cancel flag and the deadline, then advances the transfer. Once nothing
    // is running, it takes the finished result; otherwise it polls. Leaving without a result means
    // the request was cancelled, ran out of time or hit a multi error.
    for (;;) {
        if (cancelled && cancelled->load()) break;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
        if (left <= 0) break;
        int running = 0;
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) break;
        if (running == 0) {
            int queued = 0;
            while (CURLMsg* message = curl_multi_info_read(multi.get(), &queued))
                if (message->msg == CURLMSG_DONE && message->easy_handle == e) result = message->data.result;
            break;
        }
        // Waits for socket activity or until the slice ends. For example, 30 ms left polls 30 ms,
        // and 400 ms left polls 50 ms.
        curl_multi_poll(multi.get(), nullptr, 0, static_cast<int>(std::min<long long>(left, pollSliceMs)), nullptr);
    }
    // The easy handle must leave the multi handle before either is cleaned up. It is still queried
    // for the status below.
    curl_multi_remove_handle(multi.get(), e);

    // Logged whatever the outcome, even if another address was then used.
    if (guard.refused) log()->warn("plain http goes only to this machine; the request was refused");
    if (!result) return std::nullopt; // cancelled or out of time
    if (*result != CURLE_OK) {
        log()->debug("request failed: {}", *error ? error : curl_easy_strerror(*result));
        return std::nullopt;
    }
    // Any status, 4xx and 5xx included, counts as an answer and is returned.
    long status = 0;
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
    return static_cast<int>(status);
}

} // namespace vantorel
