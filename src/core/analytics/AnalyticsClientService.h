#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/analytics/AnalyticsClient.h"
#include "core/analytics/AnalyticsServiceProtocol.h"

namespace vantorel {

// Configures the analytics client and hands it the events. Exists only while
// analytics is on; the gate decides. When the gate lets it go (consent
// withdrawn), what it queued is dropped: nothing more leaves.
class AnalyticsClientService final : public AnalyticsServiceProtocol {
public:
    static constexpr double transmitInterval = 60;
    static constexpr double testTransmitInterval = 3;

    // Nothing when the application identifier is not a UUID or the client
    // user is empty; then the client is left as it was.
    static std::shared_ptr<AnalyticsClientService> make(AnalyticsClient& client, std::string_view appID,
                                                        const std::string& clientUser, bool isTestMode);
    static bool looksLikeAKey(std::string_view appID);

    ~AnalyticsClientService() override;
    AnalyticsClientService(const AnalyticsClientService&) = delete;
    AnalyticsClientService& operator=(const AnalyticsClientService&) = delete;

    bool isRecording() const override { return true; }
    void send(const std::string& name, const std::map<std::string, std::string>& parameters,
              std::optional<double> floatValue) override;
    bool isTestMode() const { return isTestMode_; }

private:
    AnalyticsClientService(AnalyticsClient& client, bool isTestMode) : client_(client), isTestMode_(isTestMode) {}

    AnalyticsClient& client_;
    const bool isTestMode_;
};

} // namespace vantorel
