#pragma once

#include <QWidget>

#include <optional>

namespace vantorel {

class DSCard;
class DSLabel;
class DSValue;

// The small metric tile of the statistics pages: caption, value and an
// optional detail of up to two lines, on a raised card. Every tile is equally
// tall whatever its detail holds.
class DSTile final : public QWidget {
    Q_OBJECT
public:
    enum class ValueTone { neutral, gain, attention };

    struct Config {
        QString caption;
        QString value;
        std::optional<QString> unit{};
        std::optional<QString> detail{};
        ValueTone tone = ValueTone::neutral;
    };

    static constexpr int gap = 4;
    // The caption line, a gap, the value line, a gap and two detail lines:
    // 69 at the designed text size.
    static int contentHeight();
    static constexpr int padding = 12;
    static constexpr int radius = 9;

    explicit DSTile(Config config, QWidget* parent = nullptr);

    DSValue* valueView() const { return value_; }
    DSLabel* detailView() const { return detail_; }

private:
    DSCard* card_;
    DSValue* value_;
    DSLabel* detail_ = nullptr;
};

} // namespace vantorel
