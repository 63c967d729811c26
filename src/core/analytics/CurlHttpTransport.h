#pragma once

#include <filesystem>

#include "core/analytics/HttpTransport.h"

namespace vantorel {

// Requests through libcurl. https is verified against the system's
// certificate store (the peer's certificate and its host name); plain http
// goes only to a loopback address, checked on every address it connects
// to. No proxy, no redirect. One deadline covers resolving, connecting,
// sending and the answer, and a raised cancel flag ends the request within
// a few tens of milliseconds.
class CurlHttpTransport final : public HttpTransport {
public:
    struct Options {
        // Trusted instead of the system store when set: only tests set it.
        std::filesystem::path caFile;
    };

    CurlHttpTransport();
    explicit CurlHttpTransport(Options options);

    std::optional<int> post(const std::string& url, const std::string& contentType, const std::string& body,
                            double timeoutSeconds, const std::atomic<bool>* cancelled = nullptr) override;

private:
    Options options_;
};

} // namespace vantorel
