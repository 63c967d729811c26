/*
 * Queues each task on the event loop of the context's thread, dropping it once the QPointer has
 * cleared.
 */
#include "desktop/platform/QtMainExecutor.h"

#include <QMetaObject>

namespace vantorel {

void QtMainExecutor::post(std::function<void()> task) {
    QObject* target = context_.data();
    if (!target) return;
    QMetaObject::invokeMethod(target, std::move(task), Qt::QueuedConnection);
}

} // namespace vantorel
