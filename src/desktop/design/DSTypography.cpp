#include "desktop/design/DSTypography.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>

namespace vantorel {

namespace {
double logicalDpi() {
    if (auto* screen = QGuiApplication::primaryScreen()) return screen->logicalDotsPerInchY();
    return 96;
}

// The upright weights a font's family has, found once per family.
const std::vector<int>& familyWeights(const QFont& font) {
    static std::mutex mutex;
    static std::map<QString, std::vector<int>> known;
    const std::lock_guard lock(mutex);
    const QString key = font.family();
    if (const auto it = known.find(key); it != known.end()) return it->second;
    // An alias such as "Sans Serif" names no family of the database.
    const QString family = QFontInfo(font).family();
    std::vector<int> weights;
    for (const QString& style : QFontDatabase::styles(family)) {
        if (QFontDatabase::italic(family, style)) continue;
        const int w = QFontDatabase::weight(family, style);
        if (w > 0 && std::find(weights.begin(), weights.end(), w) == weights.end()) weights.push_back(w);
    }
    return known.emplace(key, std::move(weights)).first->second;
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

int DSTypography::faceWeight(int wanted, const std::vector<int>& available) {
    if (available.empty()) return wanted;
    if (std::find(available.begin(), available.end(), wanted) != available.end()) return wanted;
    std::optional<int> lighter, heavier;
    for (const int w : available) {
        if (w < wanted && (!lighter || w > *lighter)) lighter = w;
        if (w > wanted && (!heavier || w < *heavier)) heavier = w;
    }
    // Regular and lighter look for a lighter face first; anything heavier
    // than regular for a heavier one, as emphasis.
    if (wanted <= QFont::Normal) return lighter ? *lighter : *heavier;
    return heavier ? *heavier : *lighter;
}

double DSTypography::scale() {
    if (!qGuiApp) return 1;
    const QFont f = QGuiApplication::font();
    const double pixels = f.pixelSize() > 0 ? f.pixelSize() : f.pointSizeF() * logicalDpi() / 72.0;
    if (!(pixels > 0)) return 1;
    return std::clamp(pixels / referenceBodyPixels, 0.75, 2.0);
}

DSTextStyle DSTypography::scaled(const DSTextStyle& style) {
    const double k = scale();
    if (k == 1) return style;
    DSTextStyle s = style;
    s.size = style.size * k;
    s.tracking = style.tracking * k;
    s.lineHeight = std::round(style.lineHeight * k);
    return s;
}

QFont DSTypography::font(const DSTextStyle& style) {
    const DSTextStyle s = scaled(style);
    QFont f = QGuiApplication::font();
    f.setPointSizeF(s.size * 72.0 / logicalDpi());
    f.setWeight(static_cast<QFont::Weight>(faceWeight(qtWeight(s.weight), familyWeights(f))));
    f.setLetterSpacing(QFont::AbsoluteSpacing, s.tracking);
    f.setKerning(true);
    return f;
}

double DSTypography::naturalLineHeight(const DSTextStyle& style) {
    const QFontMetricsF m(font(style));
    return m.ascent() + m.descent() + std::max(m.leading(), 0.0);
}

double DSTypography::lineBox(const DSTextStyle& style) {
    return std::max(scaled(style).lineHeight, naturalLineHeight(style));
}

double DSTypography::baselineOffset(const DSTextStyle& style) {
    const QFontMetricsF m(font(style));
    return DSTextStyle::lineSpacing(scaled(style).lineHeight, naturalLineHeight(style)) / 2 + m.ascent();
}

double DSTypography::capInset(const DSTextStyle& style) {
    const QFontMetricsF m(font(style));
    return DSTextStyle::lineSpacing(scaled(style).lineHeight, naturalLineHeight(style)) / 2 + m.ascent() -
           m.capHeight();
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
