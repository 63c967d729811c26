/*
 * Builds the small widgets that statistics pages are made of: a page column with the window-page
 * margins, a row of tiles, labels in fixed text styles and colours, a one-pixel divider and a
 * plain vertical stack. Each function returns a new widget or layout with no parent of its own, so
 * it is owned by whatever the caller adds it to.
 */
#include "desktop/stats/StatsPageKit.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "core/design/DSText.h"
#include "desktop/design/DSColorResolver.h"
#include "desktop/design/DSInlineEmpty.h"
#include "desktop/design/DSLabel.h"
#include "desktop/design/DSSectionCaps.h"
#include "desktop/design/DSTile.h"
#include "desktop/design/DSWindowPage.h"

namespace vantorel {

namespace {

class Divider final : public QWidget {
public:
    // The fixed one-pixel height lets the layout give the divider its full width but no more
    // height, and paintEvent fills exactly that row.
    Divider() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override {
        // The separator colour is resolved against the widget's current palette on each paint, not
        // stored.
        QPainter(this).fillRect(rect(), DSColorResolver::color(DSColor::separator, palette()));
    }
};

} // namespace

QVBoxLayout* StatsPageKit::page(QWidget* widget) {
    auto* column = new QVBoxLayout(widget);
    DSWindowPage::apply(column);
    column->setSpacing(pageSpacing);
    return column;
}

QWidget* StatsPageKit::tiles(const std::vector<TileContent>& tiles) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(tileSpacing);
    for (const auto& t : tiles) {
        DSTile::Config config{.caption = text(t.caption), .value = text(t.value)};
        if (t.unit) config.unit = text(*t.unit);
        if (t.detail) config.detail = text(*t.detail);
        // Each tile gets stretch factor 1. Together with the trailing stretches, each of up to
        // three tiles takes an equal share: two tiles add one stretch, leaving the third share
        // empty. With more than three tiles, no stretch is added and all of them share the row.
        layout->addWidget(new DSTile(config), 1, Qt::AlignTop);
    }
    // Tiles share the width in thirds; fewer leave the rest empty.
    for (std::size_t i = tiles.size(); i < 3; ++i) layout->addStretch(1);
    return row;
}

QWidget* StatsPageKit::caps(const std::string& title) { return new DSSectionCaps(text(title)); }

QWidget* StatsPageKit::title(const std::string& title) {
    auto* label = new DSLabel(text(title), DSText::pageTitle, DSColor::textPrimary);
    // A page title is held to a single line.
    label->setMaximumLines(1);
    return label;
}

QWidget* StatsPageKit::subtitle(const std::string& s) {
    return new DSLabel(text(s), DSText::subheadline, DSColor::textSecondary);
}

QWidget* StatsPageKit::footnote(const std::string& s) {
    return new DSLabel(text(s), DSText::footnote, DSColor::textTertiary);
}

QWidget* StatsPageKit::inlineEmpty(const std::string& s) { return new DSInlineEmpty(text(s)); }

QWidget* StatsPageKit::divider() { return new Divider; }

QWidget* StatsPageKit::stack(const std::vector<QWidget*>& children, int spacing) {
    auto* w = new QWidget;
    auto* column = new QVBoxLayout(w);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    for (auto* c : children) column->addWidget(c);
    return w;
}

} // namespace vantorel
