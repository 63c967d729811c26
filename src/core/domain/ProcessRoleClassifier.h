#pragma once

#include <string_view>

#include "core/domain/ProcessRole.h"

namespace vantorel {

struct ProcessRoleClassifier {
    // From the names alone, compared lower-cased: graphics, content and other
    // patterns first, then the application's own name.
    static ProcessRole role(std::string_view processName, std::string_view appName);
};

} // namespace vantorel
