#pragma once

#include <QWidget>

#include "core/design/DSColor.h"
#include "core/design/DSGlyphSize.h"

class QPainter;

namespace vantorel {

// A named symbol at one of three sizes, in one colour role. Symbols are our
// own drawings in resources/symbols; a name we do not draw is looked up in
// the icon theme, and draws nothing when that has none either.
class DSGlyph final : public QWidget {
    Q_OBJECT
public:
    using Size = DSGlyphSize;

    DSGlyph(const QString& symbol, Size size, DSColor tone, QWidget* parent = nullptr);

    void setTone(DSColor tone);
    QSize sizeHint() const override;

    // Paints a symbol into a square box.
    static void paint(QPainter& painter, const QRectF& box, const QString& symbol, Size size, const QColor& colour);
    static bool hasSymbol(const QString& symbol);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    Size size_;
    DSColor tone_;
};

} // namespace vantorel
