/*
 * Maps the centre's authorisation states to a yes/no and to the analytics stage; the asynchronous
 * forms ask the centre and pass the mapped answer to reply, skipping an empty reply.
 */
#include "core/alerts/NotificationAuthorization.h"

namespace vantorel {

bool NotificationAuthorization::allows(NotificationCenter::Authorization status) {
    // Undetermined, provisional and ephemeral all allow.
    return status != NotificationCenter::Authorization::denied;
}

NotifyAuth NotificationAuthorization::stage(NotificationCenter::Authorization status) {
    using A = NotificationCenter::Authorization;
    switch (status) {
    case A::authorized:
    case A::provisional:
    case A::ephemeral: return NotifyAuth::granted;
    case A::denied: return NotifyAuth::denied;
    case A::notDetermined: return NotifyAuth::unknown;
    }
    // Reached only for a value outside the named enumerators, which counts as unknown.
    return NotifyAuth::unknown;
}

void NotificationAuthorization::isAllowed(NotificationCenter& center, std::function<void(bool)> reply) {
    center.authorizationStatus([reply = std::move(reply)](NotificationCenter::Authorization status) {
        if (reply) reply(allows(status));
    });
}

void NotificationAuthorization::stage(NotificationCenter& center, std::function<void(NotifyAuth)> reply) {
    center.authorizationStatus([reply = std::move(reply)](NotificationCenter::Authorization status) {
        if (reply) reply(stage(status));
    });
}

} // namespace vantorel
