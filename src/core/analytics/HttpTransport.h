#pragma once

#include <atomic>
#include <optional>
#include <string>

namespace vantorel {

// Posts one request body to a URL and reports the status, within a time bound.
class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    // The response status, or nothing when the request was refused, failed,
    // got no answer within `timeoutSeconds` (resolving and connecting
    // included), or `cancelled` was raised meanwhile.
    virtual std::optional<int> post(const std::string& url, const std::string& contentType, const std::string& body,
                                    double timeoutSeconds, const std::atomic<bool>* cancelled = nullptr) = 0;
};

} // namespace vantorel
