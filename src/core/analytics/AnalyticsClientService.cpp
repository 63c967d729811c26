/*
 * Checks the application identifier and the user, configures the shared client with the matching
 * interval, and then forwards each event to it. In test mode, every send also logs the event name
 * and asks for an immediate transmission.
 */
#include "core/analytics/AnalyticsClientService.h"

#include "core/support/Log.h"
#include "core/support/Uuid.h"

namespace vantorel {

bool AnalyticsClientService::looksLikeAKey(std::string_view appID) { return Uuid::parse(appID).has_value(); }

std::shared_ptr<AnalyticsClientService> AnalyticsClientService::make(AnalyticsClient& client, std::string_view appID,
                                                                     const std::string& clientUser, bool isTestMode) {
    // Rejected before initialize, so a bad identifier leaves the client's previous configuration
    // in place.
    if (!looksLikeAKey(appID) || clientUser.empty()) return nullptr;
    client.initialize({std::string(appID), clientUser, isTestMode,
                       isTestMode ? testTransmitInterval : transmitInterval});
    // Plain new, because the constructor is private and make_shared could not reach it.
    return std::shared_ptr<AnalyticsClientService>(new AnalyticsClientService(client, isTestMode));
}

// Runs after the last send through this adapter has returned, so nothing
// it handed the client can slip in afterwards.
AnalyticsClientService::~AnalyticsClientService() { client_.discardQueued(); }

void AnalyticsClientService::send(const std::string& name, const std::map<std::string, std::string>& parameters,
                                  std::optional<double> floatValue) {
    if (isTestMode_) logger("analytics")->info("handing to the analytics client: {}", name);
    client_.signal(name, parameters, floatValue);
    if (isTestMode_) client_.transmitNow();
}

} // namespace vantorel
