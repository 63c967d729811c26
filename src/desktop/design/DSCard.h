#pragma once

#include <QWidget>

class QVBoxLayout;

namespace vantorel {

// The rounded surface tiles and blocks sit on: its content padded on all
// sides, a fill by emphasis and a hairline border inside its edge.
class DSCard final : public QWidget {
    Q_OBJECT
public:
    enum class Emphasis { quiet, raised };

    DSCard(Emphasis emphasis, double radius, double padding = 12, QWidget* parent = nullptr);

    // The card's content goes here.
    QVBoxLayout* contentLayout() const { return layout_; }
    Emphasis emphasis() const { return emphasis_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Emphasis emphasis_;
    double radius_;
    QVBoxLayout* layout_;
};

} // namespace vantorel
