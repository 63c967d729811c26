/*
 * Adds one ring-buffer sink to the logger of each named component for as long as the object lives,
 * and takes it off those loggers when destroyed. All components share that sink, so their lines
 * interleave in the order they were logged, and only the last capacity formatted lines are kept.
 * Copying is deleted: two copies would hold the same sink and remove it twice.
 */
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <spdlog/sinks/ringbuffer_sink.h>

#include "core/support/Log.h"

namespace vantorel::testing {

// Keeps what the named components log while it lives, so a test can assert
// that a failure was reported (or that a secret was not).
class LogCapture {
public:
    explicit LogCapture(std::vector<std::string> components, std::size_t capacity = 64)
        : components_(std::move(components)), sink_(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(capacity)) {
        for (const auto& c : components_) logger(c)->sinks().push_back(sink_);
    }
    explicit LogCapture(std::string component, std::size_t capacity = 64)
        : LogCapture(std::vector<std::string>{std::move(component)}, capacity) {}
    ~LogCapture() {
        for (const auto& c : components_) {
            auto& sinks = logger(c)->sinks();
            sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
        }
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const { return sink_->last_formatted(); }
    std::string text() const {
        std::string all;
        for (const auto& line : sink_->last_formatted()) all += line;
        return all;
    }
    // Searches all kept lines joined together.
    bool has(const std::string& fragment) const { return text().find(fragment) != std::string::npos; }

private:
    std::vector<std::string> components_;
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_;
};

} // namespace vantorel::testing
