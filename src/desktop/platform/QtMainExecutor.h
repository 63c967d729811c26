#pragma once

#include <QObject>
#include <QPointer>

#include "core/support/Executor.h"

namespace vantorel {

// Posts tasks to the Qt event loop of the thread that owns `context`
// (the main thread for the application). Tasks posted after the context is
// gone are dropped.
class QtMainExecutor final : public Executor {
public:
    explicit QtMainExecutor(QObject* context) : context_(context) {}
    void post(std::function<void()> task) override;

private:
    QPointer<QObject> context_;
};

} // namespace vantorel
