#include "desktop/design/DSPowerBarView.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/design/DSText.h"
#include "desktop/design/DSBarLegendView.h"
#include "desktop/design/DSLabel.h"
#include "desktop/design/DSListHeadCaptionView.h"
#include "desktop/design/DSListHeadView.h"
#include "desktop/design/DSSplitBarView.h"
#include "desktop/design/DSValue.h"

namespace vantorel {

namespace {
std::optional<QString> qt(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return QString::fromStdString(*text);
}
} // namespace

DSPowerBarView::DSPowerBarView(DSPowerBar bar, QWidget* parent, std::function<void()> onInfo)
    : QWidget(parent),
      bar_(std::move(bar)),
      onInfo_(std::move(onInfo)),
      accessory_(new QWidget(this)),
      total_(new DSValue({.number = QString()}, accessory_)),
      split_(new DSSplitBarView({}, this)),
      legend_(new DSBarLegendView({}, this)),
      legendCaption_(new DSLabel(QString(), DSText::footnote, DSColor::textTertiary, this)) {
    // As tall as its legend needs at the width it gets: a legend that wraps
    // (a large text size) adds its lines instead of being cut.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // The caption and the total, on one line after the title.
    auto* figures = new QHBoxLayout(accessory_);
    figures->setContentsMargins(0, 0, 0, 0);
    figures->setSpacing(6);
    figures->addWidget(total_, 0, Qt::AlignBottom);
    column->addWidget(split_);
    column->addWidget(legend_);
    column->addWidget(legendCaption_);
    legendCaption_->setMaximumLines(1);
    rebuildHead();
    refresh();
}

void DSPowerBarView::rebuildHead() {
    // The head holds the title and the dot from construction; a new title
    // or explanation builds a new head around the same figures.
    auto* column = static_cast<QVBoxLayout*>(layout());
    accessory_->setParent(this);
    delete head_;
    std::optional<QString> info;
    if (bar_.info) info = QString::fromStdString(*bar_.info);
    head_ = new DSListHeadView(QString::fromStdString(bar_.title), info, onInfo_, accessory_, Qt::AlignBottom, this);
    column->insertWidget(0, head_);
    accessory_->show();
}

void DSPowerBarView::setBar(const DSPowerBar& bar) {
    if (bar == bar_) return;
    const bool newHead = bar.title != bar_.title || bar.info != bar_.info;
    bar_ = bar;
    if (newHead) rebuildHead();
    refresh();
}

void DSPowerBarView::refresh() {
    auto* figures = static_cast<QHBoxLayout*>(accessory_->layout());
    if (caption_ && (!bar_.caption || caption_->caption().text != *bar_.caption)) {
        delete caption_;
        caption_ = nullptr;
    }
    if (bar_.caption && !caption_) {
        caption_ = new DSListHeadCaptionView({.text = *bar_.caption}, accessory_);
        figures->insertWidget(0, caption_, 0, Qt::AlignBottom);
    }
    total_->setNumber(QString::fromStdString(bar_.total), false);
    total_->setUnit(qt(bar_.totalUnit));
    split_->setBar({.segments = bar_.segments});
    legend_->setLegend({bar_.legend});
    legend_->setVisible(!bar_.legend.empty());
    legendCaption_->setText(qt(bar_.legendCaption).value_or(QString()));
    legendCaption_->setVisible(bar_.legendCaption.has_value());
}

} // namespace vantorel
