/*
 * Draws a range bar. A private `Track` child paints the capsule track with a warming gradient and
 * the markers, asking the owning view for the bar and for marker positions. Two labels show the
 * bounds, and a rich line shows the legend. `setBar` stores a changed bar, and `refresh` pushes
 * the texts and repaints the track.
 */
#include "desktop/design/DSRangeBarView.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "core/design/DSTemplateParts.h"
#include "core/design/DSText.h"
#include "desktop/design/DSColorResolver.h"
#include "desktop/design/DSLabel.h"
#include "desktop/design/DSShape.h"
#include "desktop/design/DSValue.h"

namespace vantorel {

namespace {
// Track thickness and the heights of the primary and secondary markers; the track widget is as
// tall as the primary marker.
constexpr double kTrack = 6;
constexpr double kPrimary = 14;
constexpr double kSecondary = 10;

class Track final : public QWidget {
public:
    explicit Track(const DSRangeBarView* owner) : QWidget(const_cast<DSRangeBarView*>(owner)), owner_(owner) {
        setFixedHeight(static_cast<int>(kPrimary));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const auto& bar = owner_->bar();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double w = width();
        const double mid = height() / 2.0;
        const QRectF track(0, mid - kTrack / 2, w, kTrack);
        QLinearGradient gradient(track.topLeft(), track.topRight());
        const QColor plain = DSColorResolver::color(DSColor::fillTrack, palette());
        // `warmFrom` is where the gradient starts warming. A non-finite value becomes 1 (no warm
        // part), and every value is clamped to 0..1. With 0.7 the track stays plain over its first
        // 70%, then blends to the tinted attention colour at the end.
        const double warm = std::clamp(std::isfinite(bar.warmFrom) ? bar.warmFrom : 1.0, 0.0, 1.0);
        gradient.setColorAt(0, plain);
        gradient.setColorAt(warm, plain);
        gradient.setColorAt(1, DSColorResolver::tint(DSColorResolver::color(DSColor::attention, palette())));
        p.fillPath(DSShape::capsule(track), gradient);
        auto marker = [&](double value, double h, DSColor tone) {
            // Each marker is a bar 2 wide centred on `markerX`, so it reaches 1 unit either side
            // of the value's position.
            const double x = owner_->markerX(value, w);
            p.fillPath(DSShape::continuousRect(QRectF(x - 1, mid - h / 2, 2, h), 1),
                       DSColorResolver::color(tone, palette()));
        };
        marker(bar.primary, kPrimary, DSColor::textPrimary);
        if (bar.secondary) marker(*bar.secondary, kSecondary, bar.secondaryTone);
    }

private:
    const DSRangeBarView* owner_;
};
} // namespace

DSRangeBarView::DSRangeBarView(DSRangeBar bar, QWidget* parent)
    : QWidget(parent),
      bar_(std::move(bar)),
      track_(new Track(this)),
      lower_(new DSLabel(QString(), DSText::footnote, DSColor::textTertiary, this)),
      upper_(new DSLabel(QString(), DSText::footnote, DSColor::textTertiary, this)),
      legend_(new DSRichLine(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The track widget extends (14 - 6) / 2 = 4 beyond the drawn track on each side. A spacing of
    // 6 - 4 = 2 therefore leaves a visible gap of 6 between the drawn track and the labels.
    column->setSpacing(6 - static_cast<int>((kPrimary - kTrack) / 2));
    column->addWidget(track_);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(lower_, 0, Qt::AlignTop);
    row->addWidget(legend_, 0, Qt::AlignTop);
    // The stretch pushes the upper bound to the right end, with at least 6 of extra space before
    // it.
    row->addStretch(1);
    row->addSpacing(6);
    row->addWidget(upper_, 0, Qt::AlignTop);
    column->addLayout(row);
    lower_->setMaximumLines(1);
    upper_->setMaximumLines(1);
    refresh();
}

void DSRangeBarView::setBar(const DSRangeBar& bar) {
    if (bar == bar_) return;
    bar_ = bar;
    refresh();
}

void DSRangeBarView::refresh() {
    lower_->setText(QString::fromStdString(DSRangeBar::boundLabel(bar_.lowerBound)));
    upper_->setText(QString::fromStdString(DSRangeBar::boundLabel(bar_.upperBound)));
    legend_->setRuns(legendRuns(bar_.legend));
    legend_->setVisible(!bar_.legend.empty());
    track_->update();
}

std::vector<DSRichLine::Run> DSRangeBarView::legendRuns(const std::vector<DSRangeLegend::Item>& items) {
    constexpr auto base = DSText::footnote;
    constexpr DSTextStyle swatchStyle{9, DSFontWeight::regular, 0, 13, false};
    std::vector<DSRichLine::Run> out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto& item = items[i];
        // Entries after the first are separated by four spaces.
        if (i > 0) out.push_back({QStringLiteral("    "), DSColor::textTertiary, base});
        // A thin upright bar as the swatch, in the entry's colour.
        out.push_back({QString::fromUtf8("\u258E"), item.tone, swatchStyle});
        out.push_back({QStringLiteral(" "), DSColor::textTertiary, base});
        // The entry's template is split around its number: the text before and after it is
        // tertiary, and the number between them is secondary.
        const auto parts = DSTemplateParts::of(item.templateText);
        if (!parts.before.empty()) out.push_back({QString::fromStdString(parts.before), DSColor::textTertiary, base});
        out.push_back({QString::fromStdString(item.number), DSColor::textSecondary, base});
        if (item.unit) {
            const QString unit = QString::fromStdString(*item.unit);
            // A thin space separates the number from its unit, in the style DSValue picks for that
            // unit.
            out.push_back({QString(QChar(0x2009)) + unit, DSColor::textTertiary, DSValue::unitStyle(base, unit)});
        }
        if (!parts.after.empty()) out.push_back({QString::fromStdString(parts.after), DSColor::textTertiary, base});
    }
    return out;
}

} // namespace vantorel
