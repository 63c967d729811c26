#pragma once

#include <QWidget>

#include <optional>

#include "core/design/DSText.h"
#include "core/design/DSValueRole.h"

class QVariantAnimation;

namespace vantorel {

// A number and its unit on one baseline, coloured by the number's role.
// Digits keep equal widths; a new number rolls in digit by digit (upwards,
// or downwards when counting down).
class DSValue final : public QWidget {
    Q_OBJECT
public:
    struct Config {
        QString number;
        std::optional<QString> unit{};
        DSTextStyle style = DSText::callout;
        DSValueRole role = DSValueRole::answer;
        bool countsDown = false;
        // Replaces the number's colour, not the unit's.
        std::optional<DSColor> tint{};
    };

    explicit DSValue(Config config, QWidget* parent = nullptr);

    void setNumber(const QString& number, bool countsDown);
    void setUnit(std::optional<QString> unit);
    const Config& config() const { return config_; }

    // One character and no letter ("%"); "W" and "min" are words.
    static bool unitIsSymbol(const QString& unit);
    static DSTextStyle unitStyle(const DSTextStyle& under, const QString& unit);
    // The number's style: the given one with the role's weight.
    DSTextStyle numberStyle() const;
    // Space between number and unit.
    double spacing() const;
    // Where the unit starts, from the leading edge.
    double unitX() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateAccessible();

    Config config_;
    QString previous_;
    double roll_ = 1;
    QVariantAnimation* animation_ = nullptr;
};

} // namespace vantorel
