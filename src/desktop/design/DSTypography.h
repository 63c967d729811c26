#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

#include <vector>

#include "core/design/DSTextStyle.h"

class QPainter;

namespace vantorel {

// Fonts and line boxes of the type scale. A point is one device-independent
// pixel: sizes go through a fractional point size at the screen's logical
// DPI, so half sizes such as 12.5 survive. The whole scale follows the
// desktop's interface font: body text takes its size, every other style
// keeps its proportion to body.
struct DSTypography {
    // The size, in pixels, at which body text is designed.
    static constexpr double referenceBodyPixels = 13;

    static QFont font(const DSTextStyle& style);
    static QFont::Weight qtWeight(DSFontWeight weight);

    // The desktop's interface font over the designed body size, within
    // 0.75 and 2.
    static double scale();
    // The style at the desktop's size: size, tracking and line box scaled,
    // the line box rounded to whole pixels so rows stay on the pixel grid.
    static DSTextStyle scaled(const DSTextStyle& style);
    // The weight of an existing face to draw `wanted` with, from the weights
    // a family has. A weight above regular never falls back to regular while
    // a heavier face exists, so emphasis stays visible in families without
    // medium or semibold faces.
    static int faceWeight(int wanted, const std::vector<int>& available);

    // ascent + descent + leading of the style's font.
    static double naturalLineHeight(const DSTextStyle& style);
    // One line's box: the style's line height, or the font's own when larger.
    static double lineBox(const DSTextStyle& style);
    // From the top of a line box to its baseline (the line sits centred).
    static double baselineOffset(const DSTextStyle& style);
    // From the top of a line box to the top of the capitals.
    static double capInset(const DSTextStyle& style);

    // Whether all ten digits of the font have one advance.
    static bool hasTabularDigits(const QFont& font);
    // Places one line as it is drawn: each run of text at its offset from the
    // line's start, digits in equal cells of the widest digit when `tabular`
    // and the font's own digits differ in width. Returns the line's width.
    // Measuring and drawing both go through it, so a text measured to fit is
    // drawn inside that width.
    using PlaceRun = std::function<void(QStringView run, double x)>;
    static double layOutLine(const QFont& font, QStringView text, bool tabular, const PlaceRun& place = {});
    // Width of a text in the font, as `drawLine` draws it.
    static double advance(const QFont& font, const QString& text, bool tabular);
    // Draws one line on `baseline` (see `layOutLine`); returns its width.
    static double drawLine(QPainter& painter, QPointF baseline, const QFont& font, const QString& text, bool tabular);
    // The text, or its longest start followed by "…" whose drawn width fits.
    static QString elided(const QFont& font, const QString& text, bool tabular, double width);
    // Breaks a text into lines whose drawn width fits: between words, never
    // between a number and the word after it ("3 hr" stays whole), inside a
    // word only when the word alone is too wide. Line breaks in the text are
    // kept. At most `maxLines` lines (0 for any number); the last allowed
    // line takes the rest of the text, cut with "…".
    static QStringList wrapped(const QFont& font, const QString& text, bool tabular, double width, int maxLines = 0);
};

} // namespace vantorel
