#pragma once

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>

#include "core/platform/SleepWakeNotifier.h"
#include "core/support/Observable.h"

namespace vantorel {

// Sleep and wake from logind: PrepareForSleep(true) before suspend,
// PrepareForSleep(false) after resume. A "delay" sleep inhibitor is held while
// awake and released only after every will-sleep callback has returned, so
// the reading taken there happens before the machine sleeps; it is taken
// again after each wake. Callbacks run on the thread that owns this object.
class LogindSleepWakeNotifier final : public QObject, public SleepWakeNotifier {
    Q_OBJECT
public:
    explicit LogindSleepWakeNotifier(QDBusConnection bus = QDBusConnection::systemBus(), QObject* parent = nullptr);
    ~LogindSleepWakeNotifier() override;

    Subscription onWillSleep(std::function<void()> callback) override;
    Subscription onDidWake(std::function<void()> callback) override;

    // Whether the signal is being listened to.
    bool isListening() const { return listening_; }
    // Whether a delay inhibitor is held right now.
    bool holdsInhibitor() const { return inhibitor_.isValid(); }

private Q_SLOTS:
    void onPrepareForSleep(bool start);

private:
    void takeInhibitor();
    void releaseInhibitor();

    QDBusConnection bus_;
    bool listening_ = false;
    bool requesting_ = false;
    bool sleeping_ = false;
    QDBusUnixFileDescriptor inhibitor_;
    Signal<> willSleep_;
    Signal<> didWake_;
};

} // namespace vantorel
