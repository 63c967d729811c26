#pragma once

namespace vantorel {

// The software-update machinery behind UpdateService: it checks its feed on
// its own schedule, shows its own windows and keeps its own automatic-check
// flag. Main thread only.
class Updater {
public:
    virtual ~Updater() = default;
    // A check the user asked for; the updater shows the outcome itself.
    virtual void checkForUpdates() = 0;
    virtual bool automaticallyChecksForUpdates() const = 0;
    virtual void setAutomaticallyChecksForUpdates(bool on) = 0;
};

} // namespace vantorel
