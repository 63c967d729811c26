/*
 * Callers of signal, initialize, transmitNow and discardQueued share one mutex with the worker
 * thread that the constructor starts. That thread waits on wake_ for its interval or for a
 * request, swaps the whole queue into a local batch, and posts it with the lock released. idle_
 * tells waitUntilIdle when a pass has finished. The shared cancel_ flag lets discardQueued and the
 * destructor ask a post in flight to stop.
 */
#include "core/analytics/AnalyticsClient.h"

#include <chrono>
#include <cmath>

#include "core/support/Clock.h"
#include "core/support/Json.h"
#include "core/support/ProgramThread.h"

namespace vantorel {

AnalyticsClient::AnalyticsClient(std::string endpoint, std::shared_ptr<HttpTransport> transport,
                                 double requestTimeoutSeconds)
    : endpoint_(std::move(endpoint)), transport_(std::move(transport)), requestTimeoutSeconds_(requestTimeoutSeconds) {
    worker_ = ProgramThread::start([this] { run(); });
}

AnalyticsClient::~AnalyticsClient() {
    {
        std::lock_guard guard(mutex_);
        stopping_ = true;
        // cancel_ is raised as well, so a post in flight is asked to end and join does not wait
        // out the request timeout.
        cancel_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

void AnalyticsClient::initialize(Configuration configuration) {
    {
        std::lock_guard guard(mutex_);
        configuration_ = std::move(configuration);
    }
    wake_.notify_all(); // the interval may have changed
}

void AnalyticsClient::signal(std::string name, std::map<std::string, std::string> parameters,
                             std::optional<double> floatValue) {
    std::lock_guard guard(mutex_);
    // At maxQueued (1000) the oldest signal makes room, so the queue never holds more than 1000.
    if (queue_.size() >= maxQueued) queue_.pop_front();
    queue_.push_back({std::move(name), std::move(parameters), floatValue,
                      SystemClock::shared().now().iso8601Millis()});
}

void AnalyticsClient::transmitNow() {
    {
        std::lock_guard guard(mutex_);
        transmitRequested_ = true;
    }
    wake_.notify_all();
}

void AnalyticsClient::discardQueued() {
    {
        std::lock_guard guard(mutex_);
        queue_.clear();
        transmitRequested_ = false;
        // Only a batch actually in flight is marked, and run then skips putting it back.
        if (transmitting_) {
            dropInFlight_ = true;
            cancel_ = true;
        }
    }
    // Wakes waitUntilIdle callers, since transmitRequested_ was just cleared.
    idle_.notify_all();
}

void AnalyticsClient::waitUntilIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return stopping_ || (!transmitting_ && !transmitRequested_); });
}

void AnalyticsClient::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        // The interval is read again on each pass, so a new value from initialize applies; without
        // a configuration the default of 60 s is used.
        const auto interval = std::chrono::duration<double>(
            configuration_ ? configuration_->transmitIntervalSeconds : Configuration{}.transmitIntervalSeconds);
        wake_.wait_for(lock, interval, [this] { return stopping_ || transmitRequested_; });
        if (stopping_) break;
        transmitRequested_ = false;
        // With nothing to send, the pass still counts as finished for waitUntilIdle. Without a
        // configuration, signals stay queued until one arrives.
        if (!configuration_ || queue_.empty() || endpoint_.empty()) {
            idle_.notify_all();
            continue;
        }
        std::deque<Signal> batch;
        batch.swap(queue_);
        // Copied so the request body uses the settings in force at swap time, even if initialize
        // runs meanwhile.
        const auto configuration = *configuration_;
        transmitting_ = true;
        dropInFlight_ = false;
        // Reset before each post, so a cancel left over from an earlier discard does not end this
        // one.
        cancel_ = false;
        lock.unlock();
        const auto status = transport_->post(endpoint_, "application/json", batchBody(configuration, batch),
                                             requestTimeoutSeconds_, &cancel_);
        lock.lock();
        transmitting_ = false;
        // With no status or a non-2xx status, the batch goes back to the front from its newest
        // end, ahead of signals queued meanwhile and in its original order; if the queue fills,
        // the oldest signals of the batch are the ones lost.
        if (!dropInFlight_ && (!status || *status < 200 || *status >= 300)) {
            // Back to the front, in order, for the next interval.
            while (!batch.empty() && queue_.size() < maxQueued) {
                queue_.push_front(std::move(batch.back()));
                batch.pop_back();
            }
        }
        idle_.notify_all();
    }
    idle_.notify_all();
}

std::string AnalyticsClient::batchBody(const Configuration& configuration, const std::deque<Signal>& batch) const {
    Json signals = Json::array();
    for (const auto& s : batch) {
        Json item = {{"name", s.name}, {"parameters", s.parameters}, {"receivedAt", s.receivedAt}};
        // Non-finite numbers are left out, because JSON has no form for NaN or infinity.
        if (s.floatValue && std::isfinite(*s.floatValue)) item["floatValue"] = *s.floatValue;
        signals.push_back(std::move(item));
    }
    Json body = {{"appID", configuration.appID},
                 {"clientUser", configuration.defaultUser},
                 {"isTestMode", configuration.testMode},
                 {"signals", std::move(signals)}};
    return body.dump();
}

} // namespace vantorel
