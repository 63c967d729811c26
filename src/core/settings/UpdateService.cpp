/*
 * Creates the update service only when a feed is configured and an updater can be made. The
 * presence is built first, because the factory takes a reference to it, and the service then owns
 * both.
 */
#include "core/settings/UpdateService.h"

namespace vantorel {

std::unique_ptr<UpdateService> UpdateService::make(const UpdateConfiguration& configuration, Windows windows,
                                                   const UpdaterFactory& makeUpdater) {
    // Checked before anything is allocated.
    if (!configuration.isConfigured() || !makeUpdater) return nullptr;
    std::unique_ptr<UpdateService> service(new UpdateService());
    service->presence_ = std::make_unique<UpdateWindowPresence>(std::move(windows.opened), std::move(windows.closed),
                                                                std::move(windows.activate));
    service->updater_ = makeUpdater(configuration, *service->presence_);
    // A null updater discards the partly built service along with its presence.
    if (!service->updater_) return nullptr;
    return service;
}

} // namespace vantorel
