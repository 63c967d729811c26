/*
 * Lays out a recommendation card by hand, stacking a caps label, a title row, an optional sub
 * line, a row of actions and an optional footer over a raised rounded background. `layoutAt`
 * computes every rectangle and the total height for a given width. `heightForWidth`, the size
 * hints and `resizeEvent` all use that one computation. The title row puts icon, title, info dot
 * and value on one baseline, and the title wraps to a fixed number of lines with the last one
 * elided and one phrase tinted.
 */
#include "desktop/design/DSRecCardView.h"

#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

#include "core/design/DSText.h"
#include "desktop/design/DSAppIconView.h"
#include "desktop/design/DSColorResolver.h"
#include "desktop/design/DSInfoDot.h"
#include "desktop/design/DSLabel.h"
#include "desktop/design/DSShape.h"
#include "desktop/design/DSTypography.h"
#include "desktop/design/DSValue.h"
#include "desktop/platform/PlainText.h"

namespace vantorel {

namespace {

constexpr int kIconSize = static_cast<int>(DSRecCard::iconSize);
const DSTextStyle kTitleStyle = DSText::body.withWeight(DSFontWeight::semibold);

// Rounds up so fractional sizes never clip: 20.2 becomes 21.
int up(double v) { return static_cast<int>(std::ceil(v)); }

// The title in at most two lines, the second cut with an ellipsis, one
// phrase of it in the gain colour. Plain text: an outside name never turns
// into markup.
class TitleText final : public QWidget {
public:
    struct Line {
        QString text;
        int start = 0;
    };

    TitleText(const QString& title, std::optional<std::pair<int, int>> highlight, QWidget* parent)
        : QWidget(parent), title_(title), highlight_(highlight) {
        setToolTip(PlainText::toolTip(title));
        setAccessibleName(title);
    }

    // The width the title needs on one line, plus one; `place` never gives the title more than
    // this.
    double naturalWidth() const {
        return QFontMetricsF(DSTypography::font(kTitleStyle)).horizontalAdvance(title_) + 1;
    }

    // Wraps at word boundaries, or anywhere when a word does not fit, and records each line's
    // start index in the title. Once `titleLines - 1` lines exist, the next line takes all
    // remaining text, elided to the width. The result therefore has at most `titleLines` entries,
    // and an empty title yields one empty line.
    std::vector<Line> lines(double width) const {
        const QFont font = DSTypography::font(kTitleStyle);
        std::vector<Line> out;
        QTextLayout layout(title_, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) break;
            // At least 1, so a zero or negative width still produces lines.
            line.setLineWidth(std::max(width, 1.0));
            if (static_cast<int>(out.size()) == DSRecCard::titleLines - 1) {
                // The last allowed line takes the rest, cut short.
                const QString rest = title_.mid(line.textStart());
                out.push_back({QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width), line.textStart()});
                break;
            }
            out.push_back({title_.mid(line.textStart(), line.textLength()), line.textStart()});
        }
        layout.endLayout();
        if (out.empty()) out.push_back({QString(), 0});
        return out;
    }

    // Line count times the style's line box, rounded up.
    int heightAt(double width) const {
        return up(static_cast<double>(lines(width).size()) * DSTypography::lineBox(kTitleStyle));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QFont font = DSTypography::font(kTitleStyle);
        const QColor ink = DSColorResolver::color(DSColor::textPrimary, palette());
        const QColor gain = DSColorResolver::color(DSColor::gain, palette());
        const double box = DSTypography::lineBox(kTitleStyle);
        double top = 0;
        for (const auto& line : lines(width())) {
            QTextLayout layout(line.text, font);
            QList<QTextLayout::FormatRange> formats;
            if (highlight_) {
                // The highlight is given in title indices; it is clipped to this line's span and
                // shifted to line-relative indices. Example: highlight (10, 8) on a 20-character
                // line starting at 12 gives from 0, to 6.
                const int from = std::max(highlight_->first, line.start) - line.start;
                const int to = std::min(highlight_->first + highlight_->second, line.start + int(line.text.size())) -
                               line.start;
                if (to > from) {
                    QTextCharFormat format;
                    format.setForeground(gain);
                    formats.append({from, to - from, format});
                }
            }
            layout.setFormats(formats);
            layout.beginLayout();
            QTextLine l = layout.createLine();
            layout.endLayout();
            // Each line is laid out again as its own text, so the drawn text, including any
            // ellipsis, matches `lines()`. It is placed so its baseline lands at the style's
            // baseline offset within its line box.
            if (l.isValid()) {
                p.setPen(ink);
                const double baseline = top + DSTypography::baselineOffset(kTitleStyle);
                layout.draw(&p, QPointF(0, baseline - l.ascent()));
            }
            top += box;
        }
    }

private:
    QString title_;
    std::optional<std::pair<int, int>> highlight_;
};

// The title row: icon, title, info dot, a flexible gap and the figure, all
// on the title's first baseline.
class TitleRow final : public QWidget {
public:
    TitleRow(QWidget* icon, TitleText* text, DSInfoDot* dot, QWidget* value, QWidget* parent)
        : QWidget(parent), icon_(icon), text_(text), dot_(dot), value_(value) {
        // Reparents the given pieces into the row; icon, dot and value may be null, but the title
        // text is used unchecked.
        for (QWidget* w : {icon_, static_cast<QWidget*>(text_), static_cast<QWidget*>(dot_), value_})
            if (w) w->setParent(this);
    }

    struct Placement {
        QRect icon, text, dot, value;
        int height = 0;
    };

    Placement place(int width) const {
        Placement out;
        const double gap = DSRecCard::titleSpacing;
        const QSize valueSize = value_ ? value_->sizeHint() : QSize();
        const QSize dotSize = dot_ ? dot_->sizeHint() : QSize();
        // The flexible space is a member of the row: spacing either side of it.
        double reserved = value_ ? valueSize.width() + 2 * gap + DSRecCard::valueGap : 0;
        if (icon_) reserved += kIconSize + gap;
        if (dot_) reserved += gap + dotSize.width();
        const double textWidth = std::clamp(width - reserved, 1.0, text_->naturalWidth());
        const int textHeight = text_->heightAt(textWidth);

        const double capHeight =
            DSTypography::baselineOffset(DSText::body) - DSTypography::capInset(DSText::body);
        const double textAscent = DSTypography::baselineOffset(kTitleStyle);
        const double iconAscent = DSRecCard::iconBaseline(kIconSize);
        const double dotAscent = DSRecCard::infoDotBaseline(dotSize.height(), capHeight);
        // The shared ascent is the largest of the present items', so each item is moved down until
        // its baseline meets the others. A value that is not a DSValue is taken to have its
        // baseline at 80% of its height.
        double valueAscent = valueSize.height() * 0.8;
        if (auto* v = qobject_cast<DSValue*>(value_)) valueAscent = DSTypography::baselineOffset(v->config().style);
        double ascent = textAscent;
        if (icon_) ascent = std::max(ascent, iconAscent);
        if (dot_) ascent = std::max(ascent, dotAscent);
        if (value_) ascent = std::max(ascent, valueAscent);

        double x = 0;
        double bottom = 0;
        // Sets an item's rect so its baseline sits at the shared ascent, tracks the lowest bottom
        // for the row height, and advances x by the item and a gap.
        const auto put = [&](QRect& rect, double w, double h, double itemAscent) {
            const double top = ascent - itemAscent;
            rect = QRect(qRound(x), qRound(top), up(w), up(h));
            bottom = std::max(bottom, top + h);
            x += w + gap;
        };
        if (icon_) put(out.icon, kIconSize, kIconSize, iconAscent);
        put(out.text, textWidth, textHeight, textAscent);
        if (dot_) put(out.dot, dotSize.width(), dotSize.height(), dotAscent);
        if (value_) {
            // The value is pinned to the right edge; the items before it run left to right from 0.
            x = width - valueSize.width();
            put(out.value, valueSize.width(), valueSize.height(), valueAscent);
        }
        out.height = up(bottom);
        return out;
    }

    void apply() {
        const Placement p = place(width());
        if (icon_) icon_->setGeometry(p.icon);
        text_->setGeometry(p.text);
        if (dot_) dot_->setGeometry(p.dot);
        if (value_) value_->setGeometry(p.value);
    }

protected:
    // The pieces are placed from the row's own width whenever the row is resized.
    void resizeEvent(QResizeEvent*) override { apply(); }

private:
    QWidget* icon_;
    TitleText* text_;
    DSInfoDot* dot_;
    QWidget* value_;
};

struct CardLayout {
    QRect label, row, sub, actions, footer;
    int height = 0;
};

} // namespace

DSRecCardView::DSRecCardView(DSRecCard card, Parts parts, std::function<void()> onTitleInfo, QWidget* parent,
                             AppIconCache* cache)
    : QWidget(parent), card_(std::move(card)) {
    // Fixed vertical policy with height-for-width, so layouts ask `heightForWidth` for the card's
    // height at a given width.
    setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed));
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    label_ = new DSLabel(QString::fromStdString(card_.label), DSText::sectionCaps, card_.labelTone, this);
    label_->setUpperCase(true);
    label_->setMaximumLines(1);

    const QString title = QString::fromStdString(card_.title);
    std::optional<std::pair<int, int>> highlight;
    if (const auto range = DSRecCard::highlightRange(card_.title, card_.titleHighlight)) {
        // The range indexes the UTF-8 `std::string` title. Converting the prefix and the span to
        // QString turns them into QString indices for `TitleText`. Example: a prefix "Café " is 6
        // bytes but 5 QString units.
        const int start = static_cast<int>(QString::fromStdString(card_.title.substr(0, range->start)).size());
        const int length =
            static_cast<int>(QString::fromStdString(card_.title.substr(range->start, range->length)).size());
        highlight = std::make_pair(start, length);
    }
    auto* text = new TitleText(title, highlight, this);
    title_ = text;
    if (card_.titleInfo)
        dot_ = new DSInfoDot(QString::fromStdString(*card_.titleInfo), std::move(onTitleInfo), false, this);
    if (card_.icon) icon_ = new DSAppIconView({.source = *card_.icon, .size = DSRecCard::iconSize}, this, cache);
    row_ = new TitleRow(icon_, text, dot_, parts.value, this);

    if (card_.sub) {
        DSTextStyle style = DSText::subheadline;
        style.isTabular = true;
        sub_ = new DSLabel(QString::fromStdString(*card_.sub), style, DSColor::textSecondary, this);
    }
    if (!parts.actions.empty()) {
        actions_ = new QWidget(this);
        // Actions become direct children of `actions_`, which is how `layoutAt` and `resizeEvent`
        // find them and in what order.
        for (QWidget* action : parts.actions) action->setParent(actions_);
    }
    if (parts.footer) parts.footer->setParent(this);
    footer_ = parts.footer;
}

QWidget* DSRecCardView::titleText() const { return title_; }

QStringList DSRecCardView::titleLines() const {
    auto* text = static_cast<TitleText*>(titleText());
    QStringList out;
    for (const auto& line : text->lines(text->width())) out << line.text;
    return out;
}

namespace {
// Stacks from the top padding: the label line, then `titleTop` and the title row, then each
// present optional part after its own top gap, then the bottom padding. The inner width is the
// card width minus both side paddings, and at least 1.
CardLayout layoutAt(int width, QWidget* row, DSLabel* sub, QWidget* actions, QWidget* footer) {
    CardLayout out;
    const int inner = std::max(width - up(2 * DSRecCard::paddingX), 1);
    const int left = static_cast<int>(DSRecCard::paddingX);
    double y = DSRecCard::paddingY;
    const int labelHeight = up(DSTypography::lineBox(DSText::sectionCaps));
    out.label = QRect(left, qRound(y), inner, labelHeight);
    y += labelHeight + DSRecCard::titleTop;
    const int rowHeight = static_cast<TitleRow*>(row)->place(inner).height;
    out.row = QRect(left, qRound(y), inner, rowHeight);
    y += rowHeight;
    if (sub) {
        y += DSRecCard::subTop;
        const int h = sub->heightForWidth(inner);
        out.sub = QRect(left, qRound(y), inner, h);
        y += h;
    }
    if (actions) {
        y += DSRecCard::actionsTop;
        int h = 0;
        // The actions strip is as tall as its tallest action.
        for (auto* a : actions->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            h = std::max(h, a->sizeHint().height());
        out.actions = QRect(left, qRound(y), inner, h);
        y += h;
    }
    if (footer) {
        y += DSRecCard::footerTop;
        const int h = footer->hasHeightForWidth() ? footer->heightForWidth(inner) : footer->sizeHint().height();
        out.footer = QRect(left, qRound(y), inner, h);
        y += h;
    }
    out.height = up(y + DSRecCard::paddingY);
    return out;
}
} // namespace

int DSRecCardView::heightForWidth(int width) const { return layoutAt(width, row_, sub_, actions_, footer_).height; }

QSize DSRecCardView::sizeHint() const { return {320, heightForWidth(320)}; }

// Minimum height is taken at the current width, or at 120 when narrower, so a card not yet sized
// still reports a usable height.
QSize DSRecCardView::minimumSizeHint() const { return {0, heightForWidth(std::max(width(), 120))}; }

void DSRecCardView::resizeEvent(QResizeEvent*) {
    const CardLayout l = layoutAt(width(), row_, sub_, actions_, footer_);
    label_->setGeometry(l.label);
    row_->setGeometry(l.row);
    // Placing the row's pieces explicitly also covers a geometry whose size did not change, when
    // the row's own `resizeEvent` would not run.
    static_cast<TitleRow*>(row_)->apply();
    if (sub_) sub_->setGeometry(l.sub);
    if (actions_) {
        actions_->setGeometry(l.actions);
        int x = 0;
        for (auto* a : actions_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            const QSize s = a->sizeHint();
            // Actions run left to right, `actionSpacing` apart, each at its hint size and centred
            // vertically in the strip.
            a->setGeometry(x, (l.actions.height() - s.height()) / 2, s.width(), s.height());
            x += s.width() + static_cast<int>(DSRecCard::actionSpacing);
        }
    }
    if (footer_) footer_->setGeometry(l.footer);
}

void DSRecCardView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Only the background is painted here; the child widgets draw themselves on top.
    p.fillPath(DSShape::continuousRect(QRectF(rect()), DSRecCard::radius),
               DSColorResolver::color(DSColor::fillRaised, palette()));
}

} // namespace vantorel
