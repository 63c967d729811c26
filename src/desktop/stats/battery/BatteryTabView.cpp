#include "desktop/stats/battery/BatteryTabView.h"

#include <QVBoxLayout>

#include "core/design/DSText.h"
#include "core/text/Strings.h"
#include "desktop/design/DSEmptyState.h"
#include "desktop/design/DSLabel.h"
#include "desktop/design/DSWindowPage.h"
#include "desktop/stats/battery/BatteryPageRow.h"
#include "desktop/stats/battery/BatteryRowList.h"

namespace vantorel {
namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

} // namespace

BatteryTabView::BatteryTabView(const BatteryTab& tab, OpenPage onOpenPage, OpenConsumption onOpenConsumption,
                               QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    DSWindowPage::apply(column);
    column->setSpacing(spacing);

    BatteryTab shown = tab;
    shown.canOpenConsumption = static_cast<bool>(onOpenConsumption);
    const auto pages = shown.rows();
    if (!shown.biography.hasAnything() && pages.empty()) {
        empty_ = true;
        column->addWidget(new DSEmptyState(QStringLiteral("batteryblock.slash"), q(Strings::statsBatteryUnavailable()),
                                           std::nullopt, nullptr, this));
        column->addStretch(1);
        return;
    }

    if (shown.showsVerdict()) {
        const auto card = shown.verdictCard();
        auto* verdict = new QWidget(this);
        auto* lines = new QVBoxLayout(verdict);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(2);
        lines->addWidget(new DSLabel(q(card.headline()), DSText::title2, DSColor::textPrimary, verdict));
        if (const auto detail = card.detail()) {
            lines->addWidget(new DSLabel(q(*detail), DSText::callout, DSColor::textSecondary, verdict));
        }
        column->addWidget(verdict);
        if (shown.showsBridge()) {
            auto* list = new BatteryRowList(BatteryPageRow::titleInset, this);
            bridge_ = new BatteryPageRow(QStringLiteral("chart.bar.xaxis"), q(Strings::statsBatteryBridge()), QString());
            connect(bridge_, &QAbstractButton::clicked, this, [onOpenConsumption] { onOpenConsumption(); });
            list->addRow(bridge_);
            column->addWidget(list);
        }
    }

    if (!pages.empty()) {
        auto* list = new BatteryRowList(BatteryPageRow::titleInset, this);
        for (const auto page : pages) {
            auto* row = new BatteryPageRow(q(BatteryTab::symbol(page)), q(BatteryTab::title(page)),
                                           q(shown.value(page).value_or("")));
            connect(row, &QAbstractButton::clicked, this, [onOpenPage, page] {
                if (onOpenPage) onOpenPage(page);
            });
            list->addRow(row);
            rows_.push_back(row);
        }
        column->addWidget(list);
    }
    column->addStretch(1);
}

} // namespace vantorel
