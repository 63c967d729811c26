#include "desktop/design/DSBarLegendView.h"

#include <QVBoxLayout>

#include "core/design/DSTemplateParts.h"
#include "core/design/DSText.h"
#include "desktop/design/DSValue.h"

namespace vantorel {

DSBarLegendView::DSBarLegendView(DSBarLegend legend, QWidget* parent)
    : QWidget(parent), legend_(std::move(legend)), line_(new DSRichLine(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(line_);
    line_->setRuns(runs(legend_));
}

void DSBarLegendView::setLegend(DSBarLegend legend) {
    if (legend == legend_) return;
    legend_ = std::move(legend);
    line_->setRuns(runs(legend_));
}

std::vector<DSRichLine::Run> DSBarLegendView::runs(const DSBarLegend& legend) {
    constexpr auto base = DSText::subheadline;
    // The dot is a small filled circle in a 7-point font, lifted a little to
    // sit on the middle of the lower-case letters.
    constexpr DSTextStyle dotStyle{7, DSFontWeight::regular, 0, 9, false};
    std::vector<DSRichLine::Run> out;
    for (std::size_t i = 0; i < legend.items.size(); ++i) {
        const auto& item = legend.items[i];
        if (i > 0) out.push_back({QStringLiteral("   "), DSColor::textTertiary, base});
        out.push_back({QString::fromUtf8("\u25CF"), item.dotColor().value_or(DSColor::textTertiary), dotStyle, 1.41});
        out.push_back({QStringLiteral(" "), DSColor::textTertiary, base});
        if (!item.value) {
            out.push_back({QString::fromStdString(item.templateText), DSColor::textTertiary, base});
            continue;
        }
        const auto parts = DSTemplateParts::of(item.templateText);
        if (!parts.before.empty()) out.push_back({QString::fromStdString(parts.before), DSColor::textTertiary, base});
        // The figure stands out from its words by weight as well: secondary
        // and tertiary ink are close now that both read as text.
        out.push_back({QString::fromStdString(*item.value), DSColor::textSecondary,
                       base.withWeight(DSFontWeight::medium)});
        if (item.unit) {
            const QString unit = QString::fromStdString(*item.unit);
            out.push_back({QString(QChar(0x2009)) + unit, DSColor::textTertiary, DSValue::unitStyle(base, unit)});
        }
        if (!parts.after.empty()) out.push_back({QString::fromStdString(parts.after), DSColor::textTertiary, base});
    }
    return out;
}

} // namespace vantorel
