#pragma once

#include <QString>

#include <string>

namespace vantorel {

// The core's texts are UTF-8; Qt's are QString.
inline QString q(const std::string& text) { return QString::fromStdString(text); }

} // namespace vantorel
