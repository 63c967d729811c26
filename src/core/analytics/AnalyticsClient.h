#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "core/analytics/HttpTransport.h"

namespace vantorel {

// Queues named signals and transmits them in batches from a thread of its
// own, on its interval or when asked. A failed batch stays queued for the
// next interval; nothing retries in between, so a server that does not
// answer costs one bounded request per interval. Discarding empties the
// queue and ends a batch in flight for good.
class AnalyticsClient {
public:
    struct Configuration {
        std::string appID;
        std::string defaultUser;
        bool testMode = false;
        double transmitIntervalSeconds = 60;
    };
    static constexpr std::size_t maxQueued = 1'000;

    AnalyticsClient(std::string endpoint, std::shared_ptr<HttpTransport> transport, double requestTimeoutSeconds = 30);
    // Returns promptly even while a request is in flight.
    ~AnalyticsClient();
    AnalyticsClient(const AnalyticsClient&) = delete;
    AnalyticsClient& operator=(const AnalyticsClient&) = delete;

    // Takes effect for the next batch; signals already queued stay.
    void initialize(Configuration configuration);
    // Never blocks on the network; the oldest signals go when the queue is full.
    void signal(std::string name, std::map<std::string, std::string> parameters, std::optional<double> floatValue);
    void transmitNow();
    // Drops every queued signal and cancels a request in flight, whose batch
    // is then dropped rather than queued again.
    void discardQueued();
    // Waits until nothing is being transmitted and no transmission is asked for.
    void waitUntilIdle();

private:
    struct Signal {
        std::string name;
        std::map<std::string, std::string> parameters;
        std::optional<double> floatValue;
        std::string receivedAt;
    };
    void run();
    std::string batchBody(const Configuration& configuration, const std::deque<Signal>& batch) const;

    const std::string endpoint_;
    const std::shared_ptr<HttpTransport> transport_;
    const double requestTimeoutSeconds_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::optional<Configuration> configuration_;
    std::deque<Signal> queue_;
    bool transmitRequested_ = false;
    bool transmitting_ = false;
    bool stopping_ = false;
    bool dropInFlight_ = false;
    std::atomic<bool> cancel_{false}; // ends the request in flight
    std::thread worker_;
};

} // namespace vantorel
