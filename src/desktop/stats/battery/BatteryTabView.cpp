/*
 * Lays out the battery tab in one column. It shows an empty state when there is nothing to show;
 * otherwise an optional verdict with its bridge row, then one row per battery page that opens that
 * page, and a final stretch that keeps everything at the top. The rows and bridge that get built
 * are kept in rows_ and bridge_ for callers to inspect.
 */
#include "desktop/platform/QtText.h"
#include "desktop/stats/battery/BatteryTabView.h"

#include <QVBoxLayout>

#include "core/design/DSText.h"
#include "core/text/Strings.h"
#include "desktop/design/DSEmptyState.h"
#include "desktop/design/DSLabel.h"
#include "desktop/design/DSWindowPage.h"
#include "desktop/design/DSWindowListView.h"
#include "desktop/design/DSWindowRowView.h"

namespace vantorel {
namespace {

} // namespace

BatteryTabView::BatteryTabView(const BatteryTab& tab, OpenPage onOpenPage, OpenConsumption onOpenConsumption,
                               QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    DSWindowPage::apply(column);
    column->setSpacing(spacing);

    // A copy is marked with whether a consumption callback exists before rows() is asked, so the
    // tab value the caller passed stays unchanged.
    BatteryTab shown = tab;
    shown.canOpenConsumption = static_cast<bool>(onOpenConsumption);
    const auto pages = shown.rows();
    // The tab is empty only when the biography has nothing and no page has a row; rows_ then stays
    // empty and bridge_ stays null.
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
        // Zero margins and 2-pixel spacing keep the headline and the optional detail tight
        // together inside the column's 13-pixel spacing.
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(2);
        lines->addWidget(new DSLabel(q(card.headline()), DSText::title2, DSColor::textPrimary, verdict));
        if (const auto detail = card.detail()) {
            lines->addWidget(new DSLabel(q(*detail), DSText::callout, DSColor::textSecondary, verdict));
        }
        column->addWidget(verdict);
        if (shown.showsBridge()) {
            // A one-row list gives the bridge the same row look as the page rows; the factory
            // records that row in bridge_.
            auto* list = new DSWindowListView(
                1,
                [&](int) {
                    bridge_ = new DSWindowRowView(
                        {.icon = DSAppIcon::symbol("chart.bar.xaxis"), .title = Strings::statsBatteryBridge()},
                        onOpenConsumption);
                    return bridge_;
                },
                DSWindowList::defaultSeparatorInset, this);
            column->addWidget(list);
        }
    }

    if (!pages.empty()) {
        auto* list = new DSWindowListView(
            static_cast<int>(pages.size()),
            [&](int i) {
                const auto page = pages[static_cast<std::size_t>(i)];
                // A page without a value shows an empty value text.
                auto* row = new DSWindowRowView({.icon = DSAppIcon::symbol(BatteryTab::symbol(page)),
                                                 .title = BatteryTab::title(page),
                                                 .value = shown.value(page).value_or("")},
                                                [onOpenPage, page] {
                                                    // Without onOpenPage the row is still shown, but a
                                                    // click does nothing.
                                                    if (onOpenPage) onOpenPage(page);
                                                });
                // Each row the list creates is appended, so rows_ follows creation order.
                rows_.push_back(row);
                return row;
            },
            DSWindowList::defaultSeparatorInset, this);
        column->addWidget(list);
    }
    column->addStretch(1);
}

} // namespace vantorel
