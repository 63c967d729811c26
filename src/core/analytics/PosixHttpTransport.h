#pragma once

#include "core/analytics/HttpTransport.h"

namespace vantorel {

// Plain HTTP/1.1 over a socket ("http://host[:port]/path"), one connection
// per request. The whole exchange, connecting included, shares one deadline.
class PosixHttpTransport final : public HttpTransport {
public:
    std::optional<int> post(const std::string& url, const std::string& contentType, const std::string& body,
                            double timeoutSeconds, const std::atomic<bool>* cancelled = nullptr) override;
};

} // namespace vantorel
