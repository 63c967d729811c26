/*
 * Answers with the current authorisation, asking the user only while it is undetermined.
 */
#include "core/alerts/NotificationCenter.h"

namespace vantorel {

void NotificationCenter::requestPermissionIfNeeded(std::function<void(bool)> reply) {
    authorizationStatus([this, reply = std::move(reply)](Authorization status) {
        switch (status) {
        case Authorization::authorized:
        case Authorization::provisional: reply(true); return;
        case Authorization::notDetermined: requestAuthorization(reply); return;
        // Denied and ephemeral both reply false here.
        default: reply(false); return;
        }
    });
}

} // namespace vantorel
