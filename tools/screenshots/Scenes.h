#pragma once

#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace vantorel {

// One picture: a name for the file, the width it is laid out at, and the
// widget tree with fixture data.
struct Scene {
    QString name;
    int width = 320;
    std::function<QWidget*()> build;

    static std::vector<Scene> all();
};

} // namespace vantorel
