#pragma once

#include <string>

#include "core/support/LocaleContext.h"

namespace vantorel {

struct TemperatureFormatter {
    // The number of a temperature without unit: at most one fraction digit,
    // none for whole values ("31.2", "30", "31,2"); "—" when it cannot be shown.
    static std::string celsius(double value, const LocaleContext& context = LocaleContext::current());
};

} // namespace vantorel
