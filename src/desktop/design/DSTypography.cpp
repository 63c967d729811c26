#include "desktop/design/DSTypography.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>

namespace vantorel {

namespace {
double logicalDpi() {
    if (auto* screen = QGuiApplication::primaryScreen()) return screen->logicalDotsPerInchY();
    return 96;
}

double digitCell(const QFontMetricsF& m) {
    double widest = 0;
    for (char c = '0'; c <= '9'; ++c) widest = std::max(widest, m.horizontalAdvance(QChar(c)));
    return widest;
}
} // namespace

QFont::Weight DSTypography::qtWeight(DSFontWeight weight) {
    switch (weight) {
    case DSFontWeight::ultraLight: return QFont::ExtraLight;
    case DSFontWeight::thin: return QFont::Thin;
    case DSFontWeight::light: return QFont::Light;
    case DSFontWeight::regular: return QFont::Normal;
    case DSFontWeight::medium: return QFont::Medium;
    case DSFontWeight::semibold: return QFont::DemiBold;
    case DSFontWeight::bold: return QFont::Bold;
    case DSFontWeight::heavy: return QFont::ExtraBold;
    case DSFontWeight::black: return QFont::Black;
    }
    return QFont::Normal;
}

QFont DSTypography::font(const DSTextStyle& style) {
    QFont f = QGuiApplication::font();
    f.setPointSizeF(style.size * 72.0 / logicalDpi());
    f.setWeight(qtWeight(style.weight));
    f.setLetterSpacing(QFont::AbsoluteSpacing, style.tracking);
    f.setKerning(true);
    return f;
}

double DSTypography::naturalLineHeight(const DSTextStyle& style) {
    const QFontMetricsF m(font(style));
    return m.ascent() + m.descent() + std::max(m.leading(), 0.0);
}

double DSTypography::lineBox(const DSTextStyle& style) {
    return std::max(style.lineHeight, naturalLineHeight(style));
}

double DSTypography::baselineOffset(const DSTextStyle& style) {
    const QFontMetricsF m(font(style));
    return DSTextStyle::lineSpacing(style.lineHeight, naturalLineHeight(style)) / 2 + m.ascent();
}

double DSTypography::capInset(const DSTextStyle& style) {
    const QFontMetricsF m(font(style));
    return DSTextStyle::lineSpacing(style.lineHeight, naturalLineHeight(style)) / 2 + m.ascent() - m.capHeight();
}

bool DSTypography::hasTabularDigits(const QFont& font) {
    const QFontMetricsF m(font);
    const double zero = m.horizontalAdvance(QChar('0'));
    for (char c = '1'; c <= '9'; ++c)
        if (std::abs(m.horizontalAdvance(QChar(c)) - zero) > 0.01) return false;
    return true;
}

double DSTypography::advance(const QFont& font, const QString& text, bool tabular) {
    const QFontMetricsF m(font);
    if (!tabular || hasTabularDigits(font)) return m.horizontalAdvance(text);
    const double cell = digitCell(m);
    double width = 0;
    QString run;
    for (QChar c : text) {
        if (c.isDigit()) {
            width += m.horizontalAdvance(run) + cell;
            run.clear();
        } else {
            run.append(c);
        }
    }
    return width + m.horizontalAdvance(run);
}

void DSTypography::drawLine(QPainter& painter, QPointF baseline, const QFont& font, const QString& text,
                            bool tabular) {
    painter.setFont(font);
    if (!tabular || hasTabularDigits(font)) {
        painter.drawText(baseline, text);
        return;
    }
    const QFontMetricsF m(font);
    const double cell = digitCell(m);
    double x = baseline.x();
    QString run;
    auto flush = [&] {
        if (run.isEmpty()) return;
        painter.drawText(QPointF(x, baseline.y()), run);
        x += m.horizontalAdvance(run);
        run.clear();
    };
    for (QChar c : text) {
        if (!c.isDigit()) {
            run.append(c);
            continue;
        }
        flush();
        painter.drawText(QPointF(x + (cell - m.horizontalAdvance(c)) / 2, baseline.y()), QString(c));
        x += cell;
    }
    flush();
}

} // namespace vantorel
