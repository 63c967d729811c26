#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include <optional>

#include "core/design/DSBatteryGlyph.h"

namespace vantorel {

// Draws a battery glyph at its fixed size. Hidden from assistive tools: the
// figure next to it says the level.
class DSBatteryGlyphView final : public QWidget {
    Q_OBJECT
public:
    struct Colors {
        QColor outline;
        QColor fill;
        std::optional<QColor> bolt{};
    };

    DSBatteryGlyphView(DSBatteryGlyph glyph, Colors colors, QWidget* parent = nullptr);

    void setGlyph(const DSBatteryGlyph& glyph, const Colors& colors);
    QSize sizeHint() const override;

    // The glyph on a transparent image, for the menu-bar icon and for tests.
    static QImage render(const DSBatteryGlyph& glyph, const Colors& colors, double devicePixelRatio = 1);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DSBatteryGlyph glyph_;
    Colors colors_;
};

} // namespace vantorel
