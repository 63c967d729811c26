/*
 * Builds and keeps current the popover's two power groups from Inputs: the applications block at
 * the top of the column and the rest group below it. The constructor computes the listed rows and
 * then runs rebuildApps, rebuildRest and rebuild in that order, because rebuild reads appsBlock_
 * and restGroup_. setInputs compares the old and new inputs and rebuilds only the parts whose
 * inputs differ; rebuild then pushes fresh group models and visibility every time. The graphics
 * row's parts open and close through a local flag, a queued reload of the rest list and a height
 * animation whose finished handler deletes a collapsed block.
 */
#include "desktop/platform/QtText.h"
#include "desktop/popover/PopoverPowerSection.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <utility>

#include "core/design/DSMotion.h"
#include "core/design/DSText.h"
#include "core/design/ShareFormatter.h"
#include "core/text/Strings.h"
#include "desktop/design/DSAnimation.h"
#include "desktop/design/DSAppListView.h"
#include "desktop/design/DSAppRowView.h"
#include "desktop/design/DSDisclosureGroupView.h"
#include "desktop/design/DSLabel.h"
#include "desktop/design/DSPowerGroupView.h"
#include "desktop/design/DSValue.h"

namespace vantorel {

namespace {

// Splits the watts into the number and unit strings for the given scale and writes both into the
// row.
void setValue(DSAppRow& row, PopoverBreakdown::Scale scale, double watts) {
    const auto parts = PopoverBreakdown::parts(scale, watts);
    row.value = parts.number;
    row.unit = parts.unit;
}

// A symbol icon is used only when there is no icon path and a symbol is present; otherwise the
// bundle source gets iconPath as it stands, also when both are absent.
DSAppIcon::Source iconOf(const PopoverBreakdown::Row& row) {
    if (!row.iconPath && row.symbol) return DSAppIcon::symbol(*row.symbol);
    return DSAppIcon::bundle(row.iconPath);
}

// Returns the first baseline row with a non-empty breakdown, or nullptr when there is none. The
// graphics block is always built from this first such row, even if later rows also have parts.
const PopoverBreakdown::Row* graphicsRow(const PopoverBreakdown& b) {
    const auto it = std::find_if(b.baselineRows.begin(), b.baselineRows.end(),
                                 [](const auto& r) { return !r.breakdown.empty(); });
    return it == b.baselineRows.end() ? nullptr : &*it;
}

} // namespace

// The chevron is offered only when there are application rows and the caller allows collapsing;
// the figure is the pool total.
DSPowerGroup PopoverPowerSection::appsGroupModel(const Inputs& in) {
    const auto parts = PopoverBreakdown::parts(in.breakdown.scale, in.breakdown.poolWatts);
    return {.symbol = "square.grid.2x2",
            .title = Strings::powerAppsTitle(),
            .keyTone = DSColor::accent,
            .value = parts.number,
            .unit = parts.unit,
            .isExpanded = in.appsExpanded,
            .canExpand = !in.breakdown.appRows.empty() && in.appsCanCollapse};
}

// The rest group can always expand, and its figure is restWatts.
DSPowerGroup PopoverPowerSection::restGroupModel(const Inputs& in) {
    const auto parts = PopoverBreakdown::parts(in.breakdown.scale, in.breakdown.restWatts);
    return {.symbol = "macwindow",
            .title = Strings::powerRestTitle(),
            .keyTone = DSColor::textTertiary,
            .value = parts.number,
            .unit = parts.unit,
            .isExpanded = in.restExpanded,
            .canExpand = true};
}

// A row that isn't running keeps its figure but is dimmed and carries the closed note.
DSAppRow PopoverPowerSection::appRow(const PopoverBreakdown::Row& row, PopoverBreakdown::Scale scale) {
    DSAppRow r{.icon = iconOf(row), .title = row.name};
    setValue(r, scale, row.watts);
    r.secondaryValue = PopoverAppListRows::givesBack(row);
    if (!row.isRunning) r.note = Strings::rowClosed();
    r.isDimmed = !row.isRunning;
    return r;
}

// The closing row shows a figure only when othersWatts is positive; at zero or below it carries
// just its title.
DSAppRow PopoverPowerSection::closingRow(const PopoverAppListRows& list, PopoverBreakdown::Scale scale) {
    DSAppRow r{.icon = DSAppIcon::symbol("ellipsis"), .title = list.closingTitle};
    if (list.othersWatts > 0) setValue(r, scale, list.othersWatts);
    return r;
}

PopoverPowerSection::PopoverPowerSection(Inputs inputs, Actions actions, QWidget* parent)
    : QWidget(parent),
      inputs_(std::move(inputs)),
      actions_(std::move(actions)),
      column_(new QVBoxLayout(this)),
      graphicsMotion_(DSAnimation::make(DSMotion::height, this)) {
    // With the Maximum vertical policy the section never grows taller than its size hint.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(8);

    // restContent_ is handed to the rest group view once and lives as long as the section;
    // rebuildRest only empties and refills restColumn_.
    restContent_ = new QWidget;
    restColumn_ = new QVBoxLayout(restContent_);
    restColumn_->setContentsMargins(0, 0, 0, 0);
    restColumn_->setSpacing(0);
    restGroup_ = new DSPowerGroupView(
        restGroupModel(inputs_),
        [this] {
            if (actions_.onToggleRest) actions_.onToggleRest();
        },
        restContent_, this);
    column_->addWidget(restGroup_);

    // The animation value t sets the cap: opening gives full*t and closing gives full*(1-t), so a
    // full height of 120 and t of 0.25 gives 30 when opening and 90 when closing. Values up to 1.2
    // pass the bound, and a negative result when closing goes past 1 is held at 0 by qMax.
    connect(graphicsMotion_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        if (!graphics_) return;
        const int full = graphics_->sizeHint().height();
        const double t = qBound(0.0, v.toDouble(), 1.2);
        graphics_->setMaximumHeight(qMax(0, qRound(full * (graphicsExpanded_ ? t : 1 - t))));
    });
    // At the end the cap is lifted; a block that was closing is hidden, deleted later and
    // forgotten, so the next opening builds a fresh one.
    connect(graphicsMotion_, &QVariantAnimation::finished, this, [this] {
        if (!graphics_) return;
        graphics_->setMaximumHeight(QWIDGETSIZE_MAX);
        if (!graphicsExpanded_) {
            graphics_->hide();
            graphics_->deleteLater();
            graphics_ = nullptr;
        }
    });

    // listed_ must be ready before rebuildApps, whose row factory reads it.
    listed_ = PopoverAppListRows::make(inputs_.breakdown);
    rebuildApps();
    rebuildRest();
    // rebuild comes last because it sets the visibility of appsBlock_, which rebuildApps creates.
    rebuild();
}

bool PopoverPowerSection::drawsNothing() const {
    // Both totals must be zero or below for nothing to be drawn; one positive figure is enough to
    // show the section.
    return inputs_.breakdown.poolWatts <= 0 && inputs_.breakdown.restWatts <= 0;
}

void PopoverPowerSection::setInputs(const Inputs& in) {
    // Equal inputs return at once, so an identical update rebuilds nothing.
    if (in == inputs_) return;
    const Inputs old = std::exchange(inputs_, in);
    // A new breakdown recomputes the listed rows and the rest content; rebuilding the rest also
    // stops the height motion and drops the graphics block.
    const bool breakdownChanged = !(old.breakdown == in.breakdown);
    if (breakdownChanged) {
        listed_ = PopoverAppListRows::make(inputs_.breakdown);
        rebuildRest();
    }
    // Without a toggle, the open state is fixed into the disclosure view when it is built, so a
    // change of appsExpanded needs a new block; with a toggle, rebuild's setGroup carries the
    // change.
    const bool fixedChanged = !in.appsCanCollapse && old.appsExpanded != in.appsExpanded;
    if (breakdownChanged || old.appsCanCollapse != in.appsCanCollapse || fixedChanged) rebuildApps();
    rebuild();
}

void PopoverPowerSection::rebuild() {
    // A group view animates an answer given inside its own toggle by itself.
    if (appsGroup_) appsGroup_->setGroup(appsGroupModel(inputs_));
    restGroup_->setGroup(restGroupModel(inputs_));
    const bool nothing = drawsNothing();
    appsBlock_->setVisible(!nothing);
    restGroup_->setVisible(!nothing && inputs_.breakdown.hasRest);
    // A section without a parent is never shown as a window of its own.
    if (parentWidget() || nothing) setVisible(!nothing);
}

void PopoverPowerSection::rebuildApps() {
    // Lists the visible row IDs and, when there is a closing row, othersID last; this order
    // matches the indexes the factory below receives.
    auto ids = [this] {
        std::vector<std::string> out;
        for (const auto& row : listed_.visible) out.push_back(row.id);
        if (listed_.hasClosingRow) out.emplace_back(othersID);
        return out;
    };
    auto makeList = [this, &ids] {
        const auto shown = ids();
        return new DSAppListView(
            static_cast<int>(shown.size()),
            [this](int i) -> QWidget* {
                const auto scale = inputs_.breakdown.scale;
                if (i < static_cast<int>(listed_.visible.size())) {
                    const auto& row = listed_.visible[static_cast<std::size_t>(i)];
                    return new DSAppRowView(appRow(row, scale), [this, id = row.id] {
                        if (actions_.onOpenDetail) actions_.onOpenDetail(id);
                    });
                }
                return new DSAppRowView(closingRow(listed_, scale), [this] {
                    if (actions_.onOpenStats) actions_.onOpenStats();
                });
            },
            shown, true);
    };

    // When the toggle group already exists and stays, only the list reloads with the new IDs; the
    // group view and its expanded state are kept.
    if (inputs_.appsCanCollapse && appsGroup_) {
        const auto next = ids();
        appList_->reload(static_cast<int>(next.size()), next);
        return;
    }
    // Otherwise the whole block is taken out of the column, hidden and handed to deleteLater,
    // which keeps it alive until control returns to the event loop; appsGroup_ is cleared at once
    // so rebuild won't reach the old view.
    if (appsBlock_) {
        column_->removeWidget(appsBlock_);
        appsBlock_->hide();
        appsBlock_->deleteLater();
        appsGroup_ = nullptr;
    }
    appList_ = makeList();
    // A collapsible list goes inside a power group view that owns the toggle and reports it
    // through onToggleApps.
    if (inputs_.appsCanCollapse) {
        appsGroup_ = new DSPowerGroupView(
            appsGroupModel(inputs_),
            [this] {
                if (actions_.onToggleApps) actions_.onToggleApps();
            },
            appList_, this);
        appsBlock_ = appsGroup_;
    } else {
        // Its list without a toggle while open, its figure alone while closed.
        const DSPowerGroup group = appsGroupModel(inputs_);
        const bool open = inputs_.appsExpanded && !inputs_.breakdown.appRows.empty();
        // The head is a one-row list built from the group model's row, with no click handler.
        auto* head = new DSAppListView(1, [row = group.row()](int) { return new DSAppRowView(row); });
        appsBlock_ = new DSDisclosureGroupView(open, head, appList_, this);
        appList_->setVisible(open);
    }
    // Inserted at index 0 so the applications stay above the rest group, which the constructor
    // added first.
    column_->insertWidget(0, appsBlock_);
}

void PopoverPowerSection::rebuildRest() {
    // The old content may hold the row whose click led here.
    while (auto* item = restColumn_->takeAt(0)) {
        if (auto* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // The pointers are cleared with their widgets and the motion is stopped so its handlers can't
    // touch the old block. graphicsExpanded_ is kept, so an open graphics row stays open across a
    // new breakdown that still has parts.
    restList_ = nullptr;
    undivided_ = nullptr;
    graphicsMotion_->stop();
    graphics_ = nullptr;

    const auto& rows = inputs_.breakdown.baselineRows;
    // With no baseline rows the group shows only the note that the rest is one figure, and the
    // graphics flag is reset since no row can open.
    if (rows.empty()) {
        auto* pad = new QWidget;
        auto* box = new QVBoxLayout(pad);
        box->setContentsMargins(12, 4, 12, 4);
        undivided_ = new DSLabel(q(Strings::powerRestUndivided()), DSText::footnote, DSColor::textTertiary, pad);
        box->addWidget(undivided_);
        restColumn_->addWidget(pad);
        graphicsExpanded_ = false;
        return;
    }
    restList_ = new DSAppListView(
        static_cast<int>(rows.size()),
        [this](int i) -> QWidget* {
            const auto& row = inputs_.breakdown.baselineRows[static_cast<std::size_t>(i)];
            DSAppRow r = appRow(row, inputs_.breakdown.scale);
            // Rows with parts toggle the graphics block and show a chevron from the current flag;
            // all others open the methodology on the system topic.
            if (!row.breakdown.empty()) {
                r.disclosure = graphicsExpanded_ ? DSAppRow::Disclosure::expanded : DSAppRow::Disclosure::collapsed;
                return new DSAppRowView(r, [this] { toggleGraphics(); });
            }
            return new DSAppRowView(r, [this] {
                if (actions_.onOpenMethodology) actions_.onOpenMethodology(MethodologyTopic::system);
            });
        },
        std::nullopt, true);
    restColumn_->addWidget(restList_);
    const auto* withParts = graphicsRow(inputs_.breakdown);
    // Without any row that has parts the flag is reset. A block that stays open is added at full
    // height, without motion.
    if (!withParts) graphicsExpanded_ = false;
    if (graphicsExpanded_) {
        graphics_ = makeGraphicsBreakdown(*withParts);
        restColumn_->addWidget(graphics_);
    }
}

void PopoverPowerSection::toggleGraphics() {
    graphicsExpanded_ = !graphicsExpanded_;
    // The row runs this from its own click: the list is rebuilt after it.
    if (restReloadPending_) return;
    restReloadPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared first, so a toggle made during this pass queues another one.
            restReloadPending_ = false;
            // restList_ is null after a rebuild to no baseline rows, and then nothing is reloaded.
            if (!restList_) return;
            // Reloading with the same count rebuilds the rows, so the chevron shows the new flag.
            restList_->reload(restList_->count());
            const auto* withParts = graphicsRow(inputs_.breakdown);
            // Opening builds the block at zero height for the motion to grow. Closing animates the
            // existing block down, and the finished handler removes it; opening again while a
            // closing block still exists reuses and regrows that block.
            if (graphicsExpanded_ && withParts && !graphics_) {
                graphics_ = makeGraphicsBreakdown(*withParts);
                restColumn_->addWidget(graphics_);
                graphics_->setMaximumHeight(0);
                graphics_->show();
            }
            if (graphics_) graphicsMotion_->start();
        },
        Qt::QueuedConnection);
}

QWidget* PopoverPowerSection::makeGraphicsBreakdown(const PopoverBreakdown::Row& row) {
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(12, 4, 12, 0);
    column->setSpacing(6);
    for (const auto& item : row.breakdown) {
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        auto* name = new DSLabel(q(item.name), DSText::subheadline, DSColor::textSecondary, block);
        // Each part's name label carries the item id as its object name, which makes it findable
        // with findChild.
        name->setObjectName(q(item.id));
        texts->addWidget(name);
        if (item.note) texts->addWidget(new DSLabel(q(*item.note), DSText::footnote, DSColor::textTertiary, block));
        line->addLayout(texts, 1);
        line->addSpacing(8);
        // consumedPct is a percentage; dividing by 100 gives the fraction the formatter takes, so
        // 37.5 becomes 0.375.
        const auto share = ShareFormatter::parts(item.consumedPct / 100);
        auto* value = new DSValue({.number = q(share.number),
                                   .unit = share.unit ? std::optional<QString>(q(*share.unit)) : std::nullopt,
                                   .style = DSText::subheadline,
                                   .role = DSValueRole::context},
                                  block);
        line->addWidget(value, 0, Qt::AlignTop);
        column->addLayout(line);
    }
    // The note follows the last part, and also stands alone when the breakdown has no items.
    column->addWidget(new DSLabel(q(Strings::graphicsBreakdownNote()), DSText::footnote, DSColor::textTertiary, block));
    return block;
}

} // namespace vantorel
