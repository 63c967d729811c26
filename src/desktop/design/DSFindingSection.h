#pragma once

#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace vantorel {

// One section of a statistics page: caption, an optional finding, an
// optional line on what it is measured against, then the section's content.
class DSFindingSection final : public QWidget {
    Q_OBJECT
public:
    DSFindingSection(const QString& caps, std::optional<QString> headline, std::optional<QString> denominator,
                     QWidget* content, QWidget* parent = nullptr);

    static constexpr int rowSpacing = 7;
    static constexpr int belowDenominator = 4;
};

} // namespace vantorel
