#pragma once

#include <functional>
#include <memory>

#include "core/settings/UpdateConfiguration.h"
#include "core/settings/UpdateWindowPresence.h"
#include "core/settings/Updater.h"

namespace vantorel {

// Software updates, present only when the build configures an update feed.
// One instance at most, made at start-up and kept for the life of the
// process; main thread only. Without it no update control is shown anywhere.
class UpdateService {
public:
    // The program's window bookkeeping, handed to the updater's windows.
    struct Windows {
        std::function<void()> opened;   // a window appeared
        std::function<void()> closed;   // a window went
        std::function<void()> activate; // bring the program to the front
    };
    // Starts the updater for the feed, reporting its windows to the presence.
    using UpdaterFactory =
        std::function<std::unique_ptr<Updater>(const UpdateConfiguration& feed, UpdateWindowPresence& presence)>;

    // None when `configuration` is not configured, or there is no updater
    // for it; nothing of the updater is made then.
    static std::unique_ptr<UpdateService> make(const UpdateConfiguration& configuration, Windows windows,
                                               const UpdaterFactory& makeUpdater);

    UpdateService(const UpdateService&) = delete;
    UpdateService& operator=(const UpdateService&) = delete;

    // A check the user started; the updater shows its own windows.
    void check() { updater_->checkForUpdates(); }
    // The updater's own flag; no copy is kept here.
    bool checksAutomatically() const { return updater_->automaticallyChecksForUpdates(); }
    void setChecksAutomatically(bool on) { updater_->setAutomaticallyChecksForUpdates(on); }

    UpdateWindowPresence& presence() { return *presence_; }

private:
    UpdateService() = default;

    std::unique_ptr<UpdateWindowPresence> presence_;
    std::unique_ptr<Updater> updater_;
};

} // namespace vantorel
