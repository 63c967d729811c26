/*
 * Analytics service for tests that keeps every sent event in memory so tests can inspect what was
 * sent. send drops events while recording is false, matching what isRecording reports. Otherwise
 * it appends under a mutex, and sent returns a copy taken under the same lock, so threads can send
 * while a test reads.
 */
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/analytics/AnalyticsServiceProtocol.h"

namespace vantorel::testing {

struct SentEvent {
    std::string name;
    std::map<std::string, std::string> parameters;
    std::optional<double> floatValue;
};

class RecordingService final : public AnalyticsServiceProtocol {
public:
    bool recording = true;

    bool isRecording() const override { return recording; }
    void send(const std::string& name, const std::map<std::string, std::string>& parameters,
              std::optional<double> floatValue) override {
        if (!recording) return; // as the gate would
        std::lock_guard guard(mutex_);
        sent_.push_back({name, parameters, floatValue});
    }
    std::vector<SentEvent> sent() const {
        std::lock_guard guard(mutex_);
        return sent_;
    }
    // Counts over a copy from sent(), so the lock is not held while looping. Each match adds the
    // bool as 1.
    std::size_t count(const std::string& name) const {
        std::size_t n = 0;
        for (const auto& e : sent()) n += e.name == name;
        return n;
    }

private:
    mutable std::mutex mutex_;
    std::vector<SentEvent> sent_;
};

} // namespace vantorel::testing
