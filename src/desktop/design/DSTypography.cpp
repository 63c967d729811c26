#include "desktop/design/DSTypography.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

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

double DSTypography::layOutLine(const QFont& font, QStringView text, bool tabular, const PlaceRun& place) {
    const QFontMetricsF m(font);
    if (!tabular || hasTabularDigits(font)) {
        if (place) place(text, 0);
        return m.horizontalAdvance(text.toString());
    }
    const double widest = digitCell(m);
    double x = 0;
    qsizetype start = 0;
    const auto flush = [&](qsizetype end) {
        if (end == start) return;
        const QStringView run = text.mid(start, end - start);
        if (place) place(run, x);
        x += m.horizontalAdvance(run.toString());
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!text[i].isDigit()) continue;
        flush(i);
        // A digit of another script may be wider than the Latin ones.
        const double own = m.horizontalAdvance(text[i]);
        const double cell = std::max(widest, own);
        if (place) place(text.mid(i, 1), x + (cell - own) / 2);
        x += cell;
        start = i + 1;
    }
    flush(text.size());
    return x;
}

double DSTypography::advance(const QFont& font, const QString& text, bool tabular) {
    return layOutLine(font, text, tabular);
}

double DSTypography::drawLine(QPainter& painter, QPointF baseline, const QFont& font, const QString& text,
                              bool tabular) {
    painter.setFont(font);
    return layOutLine(font, text, tabular, [&](QStringView run, double x) {
        painter.drawText(QPointF(baseline.x() + x, baseline.y()), run.toString());
    });
}

namespace {
const QChar kEllipsis(0x2026);

// The ends of the text's grapheme clusters, in order, the text's end last.
std::vector<qsizetype> graphemeEnds(const QString& text, qsizetype from, qsizetype to) {
    std::vector<qsizetype> ends;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(from);
    for (qsizetype p = finder.toNextBoundary(); p != -1 && p <= to; p = finder.toNextBoundary()) ends.push_back(p);
    if (ends.empty() || ends.back() != to) ends.push_back(to);
    return ends;
}

// The longest start of text[from, to) that fits, in grapheme clusters, and
// at least one cluster so that every line moves on.
qsizetype longestFit(const QString& text, qsizetype from, qsizetype to, const std::function<bool(qsizetype)>& fits) {
    const auto ends = graphemeEnds(text, from, to);
    std::size_t lo = 0;
    std::size_t hi = ends.size();
    // Widths grow with the length: the first end that no longer fits.
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (fits(ends[mid])) lo = mid + 1;
        else hi = mid;
    }
    return lo == 0 ? -1 : ends[lo - 1];
}

QStringView trimmedEnd(QStringView s) {
    while (!s.isEmpty() && s.back().isSpace()) s.chop(1);
    return s;
}

// A number stays on one line with the word or unit after it: no break just
// after a run of digits and the spaces that follow it.
bool keepsTogether(const QString& text, qsizetype pos) {
    const QStringView before = trimmedEnd(QStringView(text).left(pos));
    return !before.isEmpty() && before.back().isDigit() && pos < text.size() && !text[pos].isSpace();
}
} // namespace

QString DSTypography::elided(const QFont& font, const QString& text, bool tabular, double width) {
    if (layOutLine(font, text, tabular) <= width) return text;
    const qsizetype end = longestFit(text, 0, text.size(), [&](qsizetype p) {
        return layOutLine(font, trimmedEnd(QStringView(text).left(p)).toString() + kEllipsis, tabular) <= width;
    });
    if (end < 0) return layOutLine(font, QString(kEllipsis), tabular) <= width ? QString(kEllipsis) : QString();
    return trimmedEnd(QStringView(text).left(end)).toString() + kEllipsis;
}

QStringList DSTypography::wrapped(const QFont& font, const QString& text, bool tabular, double width,
                                  int maxLines) {
    struct Break {
        qsizetype pos;
        bool mandatory;
    };
    std::vector<Break> breaks;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    for (qsizetype p = finder.toNextBoundary(); p != -1; p = finder.toNextBoundary()) {
        if (p == 0) continue;
        const bool mandatory = (finder.boundaryReasons() & QTextBoundaryFinder::MandatoryBreak) != 0;
        if (p < text.size() && !mandatory && keepsTogether(text, p)) continue;
        breaks.push_back({p, mandatory || p == text.size()});
    }
    if (breaks.empty() || breaks.back().pos != text.size()) breaks.push_back({text.size(), true});

    const auto lineWidth = [&](qsizetype from, qsizetype to) {
        return layOutLine(font, QStringView(text).mid(from, to - from).trimmed(), tabular);
    };
    // Each piece between two breaks is measured once, with and without its
    // trailing spaces; a line is filled by adding pieces, so a long text costs
    // about one measuring of itself rather than one per word per line.
    struct Piece {
        double full = -1;
        double trimmed = -1;
    };
    std::vector<Piece> pieces(breaks.size());
    const auto measure = [&](qsizetype from, qsizetype to) {
        const QStringView s = QStringView(text).mid(from, to - from);
        return Piece{layOutLine(font, s, tabular), layOutLine(font, trimmedEnd(s), tabular)};
    };
    QStringList out;
    qsizetype start = 0;
    std::size_t next = 0;
    while (start < text.size()) {
        if (maxLines > 0 && out.size() == maxLines - 1) {
            out << elided(font, text.mid(start).simplified(), tabular, width);
            return out;
        }
        while (next < breaks.size() && breaks[next].pos <= start) ++next;
        qsizetype end = -1;
        std::size_t chosen = next;
        double sum = 0;
        for (std::size_t i = next; i < breaks.size(); ++i) {
            const qsizetype from = i == 0 ? 0 : breaks[i - 1].pos;
            // The first piece may begin inside a word cut on the line before.
            Piece piece;
            if (i == next && from != start) {
                piece = measure(start, breaks[i].pos);
            } else {
                if (pieces[i].full < 0) pieces[i] = measure(from, breaks[i].pos);
                piece = pieces[i];
            }
            if (sum + piece.trimmed > width) break;
            end = breaks[i].pos;
            chosen = i;
            sum += piece.full;
            if (breaks[i].mandatory) break;
        }
        // The sum leaves out kerning across pieces: the whole line as drawn
        // decides, a break earlier while it is too wide.
        while (end >= 0 && lineWidth(start, end) > width) {
            if (chosen == next) {
                end = -1;
                break;
            }
            --chosen;
            end = breaks[chosen].pos;
        }
        if (end < 0) {
            // The first word alone is too wide: cut it where it stops fitting.
            const qsizetype wordEnd = next < breaks.size() ? breaks[next].pos : text.size();
            end = longestFit(text, start, wordEnd, [&](qsizetype p) { return lineWidth(start, p) <= width; });
            if (end < 0) end = graphemeEnds(text, start, wordEnd).front();
        }
        out << QStringView(text).mid(start, end - start).trimmed().toString();
        start = end;
    }
    if (out.isEmpty()) out << QString();
    return out;
}

} // namespace vantorel
