#pragma once

#include <QObject>
#include <QSocketNotifier>

namespace vantorel {

// Turns SIGINT and SIGTERM into a Qt signal through a self-pipe, so the
// event loop ends cleanly instead of dying inside a handler.
class UnixSignalWatcher final : public QObject {
    Q_OBJECT
public:
    explicit UnixSignalWatcher(QObject* parent = nullptr);
    ~UnixSignalWatcher() override;

Q_SIGNALS:
    void terminationRequested(int signalNumber);

private:
    static void handle(int signalNumber);
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace vantorel
