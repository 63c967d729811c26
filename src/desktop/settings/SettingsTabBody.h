#pragma once

#include <QWidget>

class QVBoxLayout;

namespace vantorel {

// The frame every settings tab stacks its items in: the page margins, full
// width, items at the leading edge, 13 points apart.
class SettingsTabBody final : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 13;

    explicit SettingsTabBody(QWidget* parent = nullptr);

    // Takes the item; a row stretches to the full width, anything else keeps
    // its natural width at the leading edge.
    void addItem(QWidget* item, bool fullWidth = true);

private:
    QVBoxLayout* column_;
};

} // namespace vantorel
