/*
 * Builds the period breakdown as three stacked slots: a head with its caption, the application
 * rows with an optional collapse link, and a lone baseline row. setTotals stores the totals and
 * the title, then redraws. setShowsAll flips the expand state, through the withMotion action when
 * one is set, then redraws. refresh asks PeriodBreakdownSection::content what to draw and hands
 * each slot a key together with a builder. A row without an application expands the list;
 * application rows call openApp, and the baseline row calls openMethodology, each only when that
 * action is set.
 */
#include "desktop/stats/PeriodBreakdownView.h"

#include <QVBoxLayout>

#include "core/viewmodel/PeriodBreakdownSection.h"
#include "core/text/Strings.h"
#include "desktop/design/DSExpandLink.h"
#include "desktop/design/DSListHeadCaptionView.h"
#include "desktop/design/DSListHeadView.h"
#include "desktop/design/DSWindowListView.h"
#include "desktop/design/DSWindowRowView.h"
#include "desktop/stats/StatsPageKit.h"
#include "desktop/stats/StatsSlot.h"

namespace vantorel {

namespace {

using Row = PeriodBreakdownSection::Row;

// Maps a section row to a window row. An application row shows its bundle icon. Any other row
// shows its symbol instead.
DSWindowRow windowRow(const Row& r) {
    DSWindowRow row{.icon = r.app ? DSAppIcon::bundle(r.app->iconPath) : DSAppIcon::symbol(r.symbol),
                    .title = r.title,
                    .value = r.value,
                    .valueCaption = r.caption};
    // Only rows without an application, the Other row and the baseline, get the collapsed
    // disclosure. The baseline builder below clears it again.
    if (!r.app) row.disclosure = DSAppRow::Disclosure::collapsed;
    return row;
}

} // namespace

// Lays out the three slots top to bottom with no margins and the kit's section spacing. Nothing is
// drawn until setTotals runs refresh.
PeriodBreakdownView::PeriodBreakdownView(Actions actions, bool showsAll, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)), showsAll_(showsAll) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(StatsPageKit::sectionSpacing);
    head_ = new StatsSlot;
    apps_ = new StatsSlot;
    apps_->setObjectName(QStringLiteral("breakdown-apps"));
    baseline_ = new StatsSlot;
    baseline_->setObjectName(QStringLiteral("breakdown-baseline"));
    column->addWidget(head_);
    column->addWidget(apps_);
    column->addWidget(baseline_);
}

void PeriodBreakdownView::setTotals(const PeriodTotals& totals, const std::string& periodTitle) {
    totals_ = totals;
    periodTitle_ = periodTitle;
    refresh();
}

void PeriodBreakdownView::setShowsAll(bool on) {
    // Asking for the current state does nothing, so no motion runs and no redraw happens.
    if (on == showsAll_) return;
    // The change is wrapped so withMotion can run it inside its animation. Without a withMotion
    // action it runs at once.
    auto change = [this, on] {
        showsAll_ = on;
        refresh();
    };
    if (actions_.withMotion) actions_.withMotion(change);
    else change();
}

void PeriodBreakdownView::refresh() {
    // content decides from the totals, the title and showsAll_ which rows, which baseline and
    // whether the collapse link appear.
    const auto content = PeriodBreakdownSection::content(totals_, periodTitle_, showsAll_);
    head_->show(content.title, [&] {
        auto* caption = new DSListHeadCaptionView(
            DSListHeadCaption{.text = Strings::statsBreakdownDenominator(), .overRowNumbers = true, .rowsLead = true});
        auto* head = new DSListHeadView(StatsPageKit::text(content.title), std::nullopt, {}, caption);
        head->setObjectName(QStringLiteral("breakdown-head"));
        return head;
    });
    // The key pairs the rows with the link flag, which are the two things from content that this
    // builder draws.
    apps_->show(std::pair(content.apps, content.showsCollapseLink), [&]() -> QWidget* {
        // With no rows, the slot is left empty.
        if (content.apps.empty()) return nullptr;
        auto* list = new DSWindowListView(static_cast<int>(content.apps.size()), [&](int i) -> QWidget* {
            const auto& r = content.apps[static_cast<std::size_t>(i)];
            if (r.app) {
                // The application is copied into the click handler by the init capture, so a click
                // opens the app this row was built from.
                auto* row = new DSWindowRowView(windowRow(r), [open = actions_.openApp, app = *r.app] {
                    if (open) open(app);
                });
                row->setObjectName(QStringLiteral("breakdown-row"));
                return row;
            }
            // The row without an application stands for the collapsed rest. Clicking it expands
            // the list.
            auto* other = new DSWindowRowView(windowRow(r), [this] { setShowsAll(true); });
            other->setObjectName(QStringLiteral("breakdown-other"));
            return other;
        });
        std::vector<QWidget*> parts{list};
        if (content.showsCollapseLink) {
            // The link counts every application in the totals, not only those shown. It is built
            // already expanded, because content offers it only for the open list.
            auto* link = new DSExpandLink(static_cast<int>(totals_.apps.size()), true);
            link->setObjectName(QStringLiteral("breakdown-link"));
            // Toggling the link goes through setShowsAll, so collapsing runs with the same motion
            // as expanding.
            QObject::connect(link, &DSExpandLink::expandedChanged, link, [this](bool on) { setShowsAll(on); });
            parts.push_back(link);
        }
        return StatsPageKit::stack(parts);
    });
    baseline_->show(content.baseline, [&]() -> QWidget* {
        if (!content.baseline) return nullptr;
        auto* list = new DSWindowListView(1, [&](int) -> QWidget* {
            DSWindowRow row = windowRow(*content.baseline);
            // The baseline row opens the system methodology rather than a list, so its disclosure
            // is dropped.
            row.disclosure.reset();
            auto* view = new DSWindowRowView(row, [open = actions_.openMethodology] {
                if (open) open(MethodologyTopic::system);
            });
            view->setObjectName(QStringLiteral("breakdown-baseline-row"));
            return view;
        });
        return list;
    });
}

} // namespace vantorel
