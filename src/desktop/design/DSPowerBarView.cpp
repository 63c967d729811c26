#include "desktop/design/DSPowerBarView.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/design/DSText.h"
#include "desktop/design/DSBarLegendView.h"
#include "desktop/design/DSLabel.h"
#include "desktop/design/DSSectionCaps.h"
#include "desktop/design/DSSplitBarView.h"
#include "desktop/design/DSValue.h"

namespace vantorel {

namespace {
std::optional<QString> qt(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return QString::fromStdString(*text);
}
} // namespace

DSPowerBarView::DSPowerBarView(DSPowerBar bar, QWidget* parent)
    : QWidget(parent),
      bar_(std::move(bar)),
      title_(new DSSectionCaps(QString(), this)),
      caption_(new DSLabel(QString(), DSText::footnote, DSColor::textTertiary, this)),
      total_(new DSValue({.number = QString()}, this)),
      split_(new DSSplitBarView({}, this)),
      legend_(new DSBarLegendView({}, this)),
      legendCaption_(new DSLabel(QString(), DSText::footnote, DSColor::textTertiary, this)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* head = new QHBoxLayout;
    head->setSpacing(6);
    head->addWidget(title_, 1, Qt::AlignBottom);
    head->addWidget(caption_, 0, Qt::AlignBottom);
    head->addWidget(total_, 0, Qt::AlignBottom);
    column->addLayout(head);
    column->addWidget(split_);
    column->addWidget(legend_);
    column->addWidget(legendCaption_);
    caption_->setMaximumLines(1);
    legendCaption_->setMaximumLines(1);
    refresh();
}

void DSPowerBarView::setBar(const DSPowerBar& bar) {
    if (bar == bar_) return;
    bar_ = bar;
    refresh();
}

void DSPowerBarView::refresh() {
    title_->setText(QString::fromStdString(bar_.title));
    title_->setToolTip(qt(bar_.info).value_or(QString()));
    caption_->setText(qt(bar_.caption).value_or(QString()));
    caption_->setVisible(bar_.caption.has_value());
    total_->setNumber(QString::fromStdString(bar_.total), false);
    total_->setUnit(qt(bar_.totalUnit));
    split_->setBar({.segments = bar_.segments});
    legend_->setLegend({bar_.legend});
    legend_->setVisible(!bar_.legend.empty());
    legendCaption_->setText(qt(bar_.legendCaption).value_or(QString()));
    legendCaption_->setVisible(bar_.legendCaption.has_value());
}

} // namespace vantorel
