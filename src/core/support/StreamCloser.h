#pragma once

#include <functional>
#include <utility>

namespace vantorel {

// Ends a stream from outside its consumer, so a consumer blocked in next()
// wakes at once. Lets listener threads block instead of polling. Copyable;
// closing twice, or after the stream has gone, does nothing.
class StreamCloser {
public:
    StreamCloser() = default;
    explicit StreamCloser(std::function<void()> close) : close_(std::move(close)) {}

    void close() const {
        if (close_) close_();
    }

private:
    std::function<void()> close_;
};

} // namespace vantorel
