#pragma once

#include <optional>
#include <string>

namespace vantorel {

// The machine's sleep and wake history as power-management log text, one row
// per line: "yyyy-MM-dd HH:mm:ss +zzzz Kind<tab>rest".
class PowerLogSource {
public:
    struct Output {
        std::optional<std::string> text;  // absent when reading failed
        std::string failure;              // what went wrong, for the log
    };
    virtual ~PowerLogSource() = default;
    // Blocks until the log has been read.
    virtual Output read() = 0;
};

} // namespace vantorel
