/*
 * Builds the figure for a card's title row. `config` fills a DSValue config with the metric-row
 * style, the answer role and no count-down, and `make` constructs a DSValue from that same config.
 */
#include "desktop/design/DSMetricValue.h"

#include "core/design/DSText.h"

namespace vantorel {

DSValue::Config DSMetricValue::config(const QString& value, std::optional<QString> unit, std::optional<DSColor> tone) {
    return {.number = value,
            .unit = std::move(unit),
            .style = DSText::metricRow,
            .role = DSValueRole::answer,
            .countsDown = false,
            .tint = tone};
}

DSValue* DSMetricValue::make(const QString& value, std::optional<QString> unit, std::optional<DSColor> tone,
                             QWidget* parent) {
    return new DSValue(config(value, std::move(unit), tone), parent);
}

} // namespace vantorel
