/*
 * Stores a SharedEnvironment as a dynamic Qt property on a scene's root widget and finds it again
 * by walking up a widget's parents.
 */
#include "desktop/shell/SharedEnvironment.h"

#include <QVariant>

namespace vantorel {

namespace {
constexpr const char* kProperty = "vantorel.sharedEnvironment";
}

void SharedEnvironment::install(QWidget& root, const SharedEnvironment& environment) {
    root.setProperty(kProperty, QVariant::fromValue(environment));
}

SharedEnvironment SharedEnvironment::of(const QWidget& widget) {
    // The first widget with the property wins; with none, the default environment is returned.
    for (const QWidget* w = &widget; w != nullptr; w = w->parentWidget()) {
        const QVariant value = w->property(kProperty);
        if (value.isValid()) return value.value<SharedEnvironment>();
    }
    return SharedEnvironment{};
}

} // namespace vantorel
