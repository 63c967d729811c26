/*
 * Builds the screenshot scenes for list rows, app icons, buttons, disclosure containers, adapter
 * power flow blocks and chart legends. Each scene function returns a new parentless root whose
 * column holds one-line footnote captions, each followed by the case it names; listScenes pairs
 * each function with a name and a width. Icons come from FixtureIcons, a process-wide fixture
 * reached through icons(). It writes desktop entries and PNGs into a temporary directory and
 * installs a cache driven by an inline executor as the shared icon cache. Row data comes from
 * fixtureModel, and rowOf turns its groups into rows.
 */
#include "ListScenes.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/design/DSChart.h"
#include "core/design/DSText.h"
#include "core/design/PowerFormatter.h"
#include "core/text/Strings.h"
#include "core/support/Executor.h"
#include "core/viewmodel/ConsumptionViewModel.h"
#include "desktop/design/DSAdapterFlowBlockView.h"
#include "desktop/design/DSAppIconView.h"
#include "desktop/design/DSAppListView.h"
#include "desktop/design/DSAppRowView.h"
#include "desktop/design/DSButton.h"
#include "desktop/design/DSChartLegendView.h"
#include "desktop/design/DSColorResolver.h"
#include "desktop/design/DSDisclosureGroupView.h"
#include "desktop/design/DSDisclosureSectionView.h"
#include "desktop/design/DSLabel.h"
#include "desktop/design/DSListHeadCaptionView.h"
#include "desktop/design/DSListHeadView.h"
#include "desktop/design/DSListJoinEnvironment.h"
#include "desktop/design/DSShape.h"
#include "desktop/design/DSWindowPage.h"
#include "desktop/platform/AppIconCache.h"

namespace vantorel {

namespace {

// Hands the new column back through the reference argument, so every caller declares an
// uninitialised QBoxLayout pointer and uses it only after this call.
QWidget* page(QBoxLayout*& column, int spacing) {
    auto* root = new QWidget;
    column = new QVBoxLayout(root);
    DSWindowPage::apply(column);
    column->setSpacing(spacing);
    return root;
}

// Footnote text in the tertiary colour, held to one line, used as each case's caption.
DSLabel* note(const QString& text, QWidget* parent) {
    auto* label = new DSLabel(text, DSText::footnote, DSColor::textTertiary, parent);
    label->setMaximumLines(1);
    return label;
}

// Desktop entries whose icons are drawn here, read by a cache that answers
// at once, so the pictures never wait on a background read.
class FixtureIcons {
public:
    // The cache is built from inline_, which is declared before cache_ and so exists first. The
    // entries are written before the cache is made the shared one.
    FixtureIcons() : cache_(inline_, inline_) {
        entry("mail", QColor(0x3b, 0x82, 0xf6), QSize(64, 64));
        entry("browser", QColor(0xf5, 0x9e, 0x0b), QSize(64, 64));
        entry("editor", QColor(0x10, 0xb9, 0x81), QSize(64, 64));
        entry("player", QColor(0xef, 0x44, 0x44), QSize(64, 64));
        entry("wide", QColor(0x8b, 0x5c, 0xf6), QSize(64, 32));
        AppIconCache::setShared(&cache_);
    }
    // Builds the entry's path from the name alone, whether or not entry() wrote a file for that
    // name.
    std::string path(const QString& name) const { return dir_.filePath(name + ".desktop").toStdString(); }
    AppIconCache& cache() { return cache_; }

private:
    // Draws a rounded square inset 2 px on each side, with a corner radius of 0.22 times the
    // height, and the name's first letter in bold at half the height. A 64x64 icon gets a radius
    // of 14.08 and a 32 px font; the 64x32 wide one gets 7.04 and 16 px.
    void entry(const QString& name, const QColor& colour, QSize size) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            // The painter lives only inside this block, so its drawing is finished before the
            // image is saved below.
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.fillPath(DSShape::continuousRect(QRectF(QPointF(2, 2), QSizeF(size) - QSizeF(4, 4)), size.height() * 0.22),
                       colour);
            p.setPen(Qt::white);
            QFont font;
            font.setPixelSize(size.height() / 2);
            font.setBold(true);
            p.setFont(font);
            p.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, name.left(1).toUpper());
        }
        const QString png = dir_.filePath(name + ".png");
        image.save(png);
        QFile file(dir_.filePath(name + ".desktop"));
        // The entry names the PNG by its absolute path in the temporary directory. If the file
        // cannot be opened, no entry is written, and that name's path leads to nothing.
        if (file.open(QIODevice::WriteOnly)) file.write(("[Desktop Entry]\nName=" + name + "\nIcon=" + png + "\n").toUtf8());
    }

    // Declared first; QTemporaryDir removes the directory and its files when the fixture is
    // destroyed at process exit.
    QTemporaryDir dir_;
    InlineExecutor inline_;
    AppIconCache cache_;
};

// A function-local static, so the first scene that needs an icon creates the files and the shared
// cache.
FixtureIcons& icons() {
    static FixtureIcons fixture;
    return fixture;
}

// What the popover's application list would hold: the groups of a
// consumption model as rows.
ConsumptionViewModel fixtureModel() {
    // Builds one group from its id, name, optional icon path, watts, equivalent minutes and
    // running flag.
    auto group = [](std::string id, std::string name, std::optional<std::string> icon, double watts, double minutes,
                    bool running) {
        ConsumptionViewModel::Group g;
        g.id = std::move(id);
        g.name = std::move(name);
        g.iconPath = std::move(icon);
        g.watts = watts;
        g.equivalentMinutes = minutes;
        g.isRunning = running;
        return g;
    };
    // Calling icons() here makes the fixture's files exist before any row built from these paths
    // resolves its icon.
    auto& f = icons();
    ConsumptionViewModel model;
    model.kind = ConsumptionViewModel::Kind::makeGrouped({
        group("browser", "Web Browser", f.path("browser"), 6.5, 48, true),
        group("editor", "Code Editor With An Exceptionally Long Application Name", f.path("editor"), 3.0, 21, true),
        group("mail", "<b>Mail</b> & Calendar", f.path("mail"), 1.5, 9, true),
        group("wide", "Wide Icon", f.path("wide"), 0.5, 3, true),
        group("player", "Music Player", f.path("player"), 0.5, 0, false),
        group("gone", "Uninstalled Tool", std::string("/nonexistent/tool.desktop"), 0.3, 0, true),
        group("script", "backup-script", std::nullopt, 0.2, 0, true),
    });
    return model;
}

// Splits the watts into a number and a unit. Minutes are shown only from 1 upward and are
// truncated, so 48 shows as "48" and 0 shows nothing. A group that is not running is dimmed and
// carries the closed note.
DSAppRowView* rowOf(const ConsumptionViewModel::Group& g, bool leads = true) {
    const auto watts = PowerFormatter::decimalParts(g.watts);
    DSAppRow row{.icon = DSAppIcon::bundle(g.iconPath), .title = g.name, .value = watts.number, .unit = watts.unit};
    if (g.equivalentMinutes >= 1) {
        row.secondaryValue = std::to_string(static_cast<int>(g.equivalentMinutes));
        row.secondaryUnit = "min";
    }
    if (!g.isRunning) {
        row.note = Strings::rowClosed();
        row.isDimmed = true;
    }
    std::function<void()> action;
    // With leads false the action stays an empty std::function rather than the no-op given
    // otherwise.
    if (leads) action = [] {};
    return new DSAppRowView(row, action);
}

QWidget* appLists() {
    QBoxLayout* column;
    auto* root = page(column, 8);
    const auto model = fixtureModel();
    const auto& groups = model.groupList();

    // A list with zero rows; its factory returns nullptr and is never needed for a row.
    column->addWidget(note("no rows: nothing drawn", root));
    column->addWidget(new DSAppListView(0, [](int) { return nullptr; }, std::nullopt, false, root));

    column->addWidget(note("one row", root));
    column->addWidget(new DSAppListView(1, [&](int) { return rowOf(groups[0]); }, std::nullopt, false, root));

    column->addWidget(new DSListHeadView("Apps", QString("Power each app used"), {},
                                         new DSListHeadCaptionView({"W · min", true, true}), Qt::AlignVCenter, root));
    std::vector<std::string> ids;
    for (const auto& g : groups) ids.push_back(g.id);
    // Eight rows for seven groups: indices 0 to 6 map to the groups, and index 7 is the trailing
    // "All apps" row. Index 5, the group whose desktop entry does not exist, is built with leads
    // false.
    auto* list = new DSAppListView(
        static_cast<int>(groups.size()) + 1,
        [&groups](int i) -> QWidget* {
            if (i < static_cast<int>(groups.size())) return rowOf(groups[static_cast<std::size_t>(i)], i != 5);
            return new DSAppRowView({.icon = DSAppIcon::symbol("ellipsis"), .title = "All apps"}, [] {});
        },
        ids, false, root);
    column->addWidget(list);

    column->addWidget(new DSListHeadView("Hidden", std::nullopt, {}, new DSListHeadCaptionView({"2 apps"}),
                                         Qt::AlignVCenter, root));
    // Two rows that take groups 2 and 3, the mail and wide entries, shown with a restore action
    // and a subtitle instead of values.
    column->addWidget(new DSAppListView(
        2,
        [&groups](int i) {
            const auto& g = groups[static_cast<std::size_t>(i + 2)];
            return new DSAppRowView(
                {.icon = DSAppIcon::bundle(g.iconPath), .title = g.name, .actionTitle = "Show again", .subtitle = "hidden since Monday"},
                [] {});
        },
        std::nullopt, false, root));
    column->addStretch(1);
    return root;
}

// Two lists stacked with no margins or spacing, so the head row sits directly on the rows below
// it.
QWidget* joinedLists() {
    QBoxLayout* column;
    auto* root = page(column, 8);
    column->addWidget(note("a head block joined to its rows, and a nested block", root));
    auto* pair = new QWidget(root);
    auto* stack = new QVBoxLayout(pair);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    auto* upper = new QWidget(pair);
    auto* lower = new QWidget(pair);
    // Each half gets its own zero-margin column so that the join marks below apply to a whole
    // half.
    for (auto* w : {upper, lower}) {
        auto* l = new QVBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        stack->addWidget(w);
    }
    upper->layout()->addWidget(new DSAppListView(
        1,
        [](int) {
            return new DSAppRowView({.icon = DSAppIcon::symbol("gearshape"),
                                     .title = "System services",
                                     .value = "2.0",
                                     .unit = "W",
                                     .disclosure = DSAppRow::Disclosure::expanded},
                                    [] {});
        },
        std::nullopt, false, upper));
    lower->layout()->addWidget(new DSAppListView(
        3,
        [](int i) {
            // The array has one name per row, matching the count of 3 given above. Row 0 is the
            // only one tinted for attention and shown at 1.2 W; the others show 0.4 W.
            const char* names[] = {"logind", "journal", "network manager"};
            return new DSAppRowView({.icon = DSAppIcon::symbol("bolt.fill"),
                                     .iconTone = i == 0 ? std::optional<DSColor>(DSColor::attention) : std::nullopt,
                                     .title = names[i],
                                     .value = i == 0 ? "1.2" : "0.4",
                                     .unit = "W"});
        },
        std::nullopt, true, lower));
    // The upper half is marked as joined below and the lower half as joined above, so the two
    // halves make one block.
    DSListJoinEnvironment::set(upper, DSListJoin::below);
    DSListJoinEnvironment::set(lower, DSListJoin::above);
    column->addWidget(pair);

    column->addWidget(note("not interactive, collapsed: no chevron", root));
    column->addWidget(new DSAppListView(
        1,
        [](int) {
            return new DSAppRowView({.icon = DSAppIcon::symbol("moon.fill"),
                                     .title = "Sleep",
                                     .value = "0.1",
                                     .unit = "W",
                                     .isInteractive = false,
                                     .disclosure = DSAppRow::Disclosure::collapsed});
        },
        std::nullopt, false, root));
    column->addStretch(1);
    return root;
}

// Three rows of six icons, at 16, 24 and 32 pt. Each row covers a square entry, a wide entry, no
// path, a path with no file, and two symbols.
QWidget* appIcons() {
    QBoxLayout* column;
    auto* root = page(column, 10);
    auto& f = icons();
    for (const double size : {16.0, 24.0, 32.0}) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        const DSAppIcon::Source sources[] = {
            DSAppIcon::bundle(f.path("mail")),    DSAppIcon::bundle(f.path("wide")),
            DSAppIcon::bundle(std::nullopt),      DSAppIcon::bundle(std::string("/nonexistent.desktop")),
            DSAppIcon::symbol("ellipsis"),        DSAppIcon::symbol("bolt.fill"),
        };
        int i = 0;
        for (const auto& source : sources) {
            // The post-increment compares before counting up, so only the sixth source, bolt.fill,
            // gets the gain tone.
            const auto tone = i++ == 5 ? std::optional<DSColor>(DSColor::gain) : std::nullopt;
            // The cache is passed in explicitly, and it is the same one the fixture installed as
            // shared.
            row->addWidget(new DSAppIconView({source, size, tone}, root, &f.cache()), 0, Qt::AlignVCenter);
        }
        row->addWidget(note(QString("%1 pt").arg(size), root), 1, Qt::AlignVCenter);
        column->addLayout(row);
    }
    column->addStretch(1);
    return root;
}

QWidget* buttons() {
    QBoxLayout* column;
    auto* root = page(column, 8);
    const std::pair<const char*, DSButtonStyle> wide[] = {
        {"Quit the app", DSButtonStyle::dsPrimary()},
        {"Keep it running", DSButtonStyle::dsSecondary()},
        {"Force quit", DSButtonStyle::dsDestructive()},
    };
    column->addWidget(note("full width, wide and narrow", root));
    // Each style is shown twice in one row with stretch 3 and 1, so the first button takes about
    // three quarters of the width left after spacing.
    for (const auto& [label, style] : wide) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(new DSButton(label, style, root), 3);
        row->addWidget(new DSButton(label, style, root), 1);
        column->addLayout(row);
    }
    column->addWidget(note("compact and inline links hug their label", root));
    auto* row = new QHBoxLayout;
    row->setSpacing(14);
    row->addWidget(new DSButton("Quit", DSButtonStyle::dsCompact(), root));
    row->addWidget(new DSButton("Details", DSButtonStyle::dsInlineLink(), root));
    row->addWidget(new DSButton("Open settings", DSButtonStyle::dsInlineAccent(), root));
    row->addWidget(new DSButton("Erase", DSButtonStyle::dsInlineDestructive(), root));
    row->addStretch(1);
    column->addLayout(row);
    // A disabled button full width, then a row of two disabled buttons that hug their labels.
    column->addWidget(note("disabled: dimmed", root));
    auto* disabled = new DSButton("Quit the app", DSButtonStyle::dsPrimary(), root);
    disabled->setEnabled(false);
    column->addWidget(disabled);
    auto* disabledRow = new QHBoxLayout;
    disabledRow->setSpacing(14);
    for (const auto& [label, style] : {std::pair{"Quit", DSButtonStyle::dsCompact()},
                                       std::pair{"Open settings", DSButtonStyle::dsInlineAccent()}}) {
        auto* button = new DSButton(label, style, root);
        button->setEnabled(false);
        disabledRow->addWidget(button);
    }
    disabledRow->addStretch(1);
    column->addLayout(disabledRow);
    column->addStretch(1);
    return root;
}

QWidget* disclosures() {
    QBoxLayout* column;
    auto* root = page(column, 8);
    auto& f = icons();
    // Builds a list of count hidden-app rows whose names cycle through three entries by index
    // modulo 3, so three rows use each name once.
    const auto hiddenRows = [&f](int count) {
        return new DSAppListView(count, [&f](int i) {
            const char* names[] = {"mail", "player", "editor"};
            return new DSAppRowView({.icon = DSAppIcon::bundle(f.path(names[i % 3])),
                                     .title = std::string("Hidden ") + names[i % 3],
                                     .actionTitle = "Show again"},
                                    [] {});
        });
    };
    column->addWidget(note("sections: open, closed, a long title", root));
    column->addWidget(new DSDisclosureSectionView("Hidden apps", true, hiddenRows(2), root));
    column->addWidget(new DSDisclosureSectionView("Hidden apps", false, hiddenRows(1), root));
    column->addWidget(new DSDisclosureSectionView(
        "Applications hidden from the list of what used the battery while it ran", false, hiddenRows(3), root));

    column->addWidget(note("groups: attached, then detached", root));
    // The attached pass shows its head row expanded with a two-row child list. The detached pass
    // shows it collapsed and passes a null content widget.
    for (const bool attached : {true, false}) {
        auto* head = new DSAppListView(1, [attached](int) {
            return new DSAppRowView({.icon = DSAppIcon::symbol("gearshape"),
                                     .title = "System services",
                                     .value = "2.0",
                                     .unit = "W",
                                     .disclosure = attached ? DSAppRow::Disclosure::expanded
                                                            : DSAppRow::Disclosure::collapsed},
                                    [] {});
        });
        QWidget* content = nullptr;
        if (attached) {
            content = new DSAppListView(
                2,
                [](int i) {
                    return new DSAppRowView({.icon = DSAppIcon::symbol("bolt.fill"),
                                             .title = i == 0 ? "journal" : "network manager",
                                             .value = "0.4",
                                             .unit = "W"});
                },
                std::nullopt, true);
        }
        column->addWidget(new DSDisclosureGroupView(attached, head, content, root));
    }
    column->addStretch(1);
    return root;
}

QWidget* adapterFlows() {
    QBoxLayout* column;
    auto* root = page(column, 16);
    // An infinite rating is the last case, captioned as the unknown scale.
    const double inf = std::numeric_limits<double>::infinity();
    // The captions give the fields' order: rating, adapter name, watts delivered, watts used, then
    // minutes. The cases cover use above what is delivered, a zero rating, delivery above the
    // rating and a very long name.
    const std::pair<const char*, DSAdapterFlowBlock> rows[] = {
        {"96 W rated, 45 delivered, 30 used, over 2 min", {96, "USB-C Power Adapter", 45, 30, 2}},
        {"short: 20 delivered, 35 used, over 30 s", {30, "Small Travel Adapter", 20, 35, 0.5}},
        {"no rating: the bar is what is delivered", {0, std::nullopt, 40, 25, 90}},
        {"delivered above a low rating", {60, "A very long adapter name from the controller's dictionary", 75, 70, 0}},
        {"unknown scale", {inf, std::nullopt, 40, 25, 0}},
    };
    for (const auto& [caption, block] : rows) {
        column->addWidget(note(QString::fromUtf8(caption), root));
        column->addWidget(new DSAdapterFlowBlockView(block, root));
    }
    column->addStretch(1);
    return root;
}

// Four legends: empty, one line series, the battery day chart's area-and-line pair, and four
// entries crowded enough to be cut at the edge.
QWidget* chartLegends() {
    QBoxLayout* column;
    auto* root = page(column, 10);
    using K = DSChartLegend::SampleKind;
    const std::pair<const char*, DSChartLegend> rows[] = {
        {"empty", {}},
        {"one series", {{{{K::line, DSChart::line}, Strings::statsBatteryLegendOnBattery()}}}},
        {"the battery day chart",
         {{{{K::area, DSColor::dataSecondary}, Strings::statsBatteryLegendMains()},
           {{K::line, DSChart::line}, Strings::statsBatteryLegendOnBattery()}}}},
        {"crowded: cut at the edge",
         {{{{K::area, DSColor::dataSecondary}, "plugged in"},
           {{K::line, DSColor::accent}, "on battery"},
           {{K::area, DSColor::attention}, "asleep"},
           {{K::line, DSColor::gain}, "charging from the adapter"}}}},
    };
    for (const auto& [caption, legend] : rows) {
        column->addWidget(note(QString::fromUtf8(caption), root));
        column->addWidget(new DSChartLegendView(legend, root));
    }
    column->addStretch(1);
    return root;
}

} // namespace

// Each scene pairs its output name with the width it is laid out at and the function that builds a
// fresh widget for it.
std::vector<Scene> listScenes() {
    return {
        {"app-list", 320, appLists},
        {"app-list-joined", 320, joinedLists},
        {"app-icon", 320, appIcons},
        {"buttons", 340, buttons},
        {"disclosure", 320, disclosures},
        {"adapter-flow", 320, adapterFlows},
        {"chart-legend", 280, chartLegends},
    };
}

} // namespace vantorel
