/*
 * Holds the backing service in a shared_ptr under a mutex. send copies the pointer under the lock
 * and calls the service outside it, so a suspend during a send leaves that send's copy alive until
 * the send returns.
 */
#include "core/analytics/AnalyticsGate.h"

namespace vantorel {

AnalyticsGate::AnalyticsGate(bool isCollecting, Factory makeService) : makeService_(std::move(makeService)) {
    // A factory that returns null leaves backing_ empty, so the gate starts off.
    if (isCollecting && makeService_) backing_ = makeService_();
}

bool AnalyticsGate::isRecording() const {
    std::lock_guard guard(lock_);
    return backing_ != nullptr;
}

void AnalyticsGate::send(const std::string& name, const std::map<std::string, std::string>& parameters,
                         std::optional<double> floatValue) {
    std::shared_ptr<AnalyticsServiceProtocol> backing;
    {
        std::lock_guard guard(lock_);
        backing = backing_;
    }
    if (backing) backing->send(name, parameters, floatValue);
}

void AnalyticsGate::resume() {
    std::lock_guard guard(lock_);
    if (!backing_ && makeService_) backing_ = makeService_();
}

void AnalyticsGate::suspend() {
    std::shared_ptr<AnalyticsServiceProtocol> dropped;
    {
        std::lock_guard guard(lock_);
        dropped.swap(backing_);
    }
    // Released outside the lock: the adapter's teardown must not stall senders.
}

} // namespace vantorel
