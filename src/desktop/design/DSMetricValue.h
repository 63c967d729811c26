#pragma once

#include <QString>

#include <optional>

#include "core/design/DSColor.h"
#include "desktop/design/DSValue.h"

namespace vantorel {

// The figure most cards put at the end of their title row: a number with an
// optional unit and tint, in the metric-row style, as the answer.
struct DSMetricValue {
    static DSValue::Config config(const QString& value, std::optional<QString> unit = std::nullopt,
                                  std::optional<DSColor> tone = std::nullopt);
    static DSValue* make(const QString& value, std::optional<QString> unit = std::nullopt,
                         std::optional<DSColor> tone = std::nullopt, QWidget* parent = nullptr);
};

} // namespace vantorel
