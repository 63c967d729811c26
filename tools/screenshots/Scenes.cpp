/*
 * Gathers every scene the screenshot tool renders. Each component of the design system gets a
 * builder here, and Scene::all() lists them with their widths before appending the scenes from the
 * other scene files. Most builders call page() for a padded column, add captioned cases from a
 * table, and return the root for SceneRenderer to lay out and render. The cases lean on edge
 * inputs such as NaN, empty lists, values above one, markup in names and overlong titles, so the
 * pictures show how each component copes. Widgets are parented to root or added to its layouts, so
 * whoever owns root owns the rest.
 */
#include "Scenes.h"
#include "BatteryScenes.h"
#include "ListScenes.h"
#include "MethodologyScenes.h"
#include "StatsNightScenes.h"
#include "StatsScenes.h"
#include "StatsChartScenes.h"
#include "PopoverScenes.h"
#include "SettingsScenes.h"
#include "PopoverBatteryScenes.h"
#include "PopoverChargingScenes.h"

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "core/design/ClockFormatter.h"
#include "core/design/DSText.h"
#include "core/design/PowerFormatter.h"
#include "core/design/ShareFormatter.h"
#include "core/domain/EnergyWindow.h"
#include "desktop/design/DSBackLink.h"
#include "desktop/design/DSBadgeView.h"
#include "desktop/design/DSEmptyState.h"
#include "desktop/design/DSExplainCard.h"
#include "desktop/design/DSPromiseLineView.h"
#include "desktop/design/DSReceiptBlock.h"
#include "desktop/design/DSMetricValue.h"
#include "desktop/design/DSRecCardView.h"
#include "desktop/design/DSAppListView.h"
#include "desktop/design/DSAppRowView.h"
#include "desktop/design/DSPowerBarView.h"
#include "desktop/design/DSPowerGroupView.h"
#include "desktop/design/DSWindowListView.h"
#include "desktop/design/DSWindowRowView.h"
#include "desktop/design/DSBandChartView.h"
#include "desktop/design/DSBarChartView.h"
#include "desktop/design/DSBarLegendView.h"
#include "desktop/design/DSBatteryGlyphView.h"
#include "desktop/design/DSDrawNowBlockView.h"
#include "desktop/design/DSHintLayerView.h"
#include "desktop/design/DSInfoDot.h"
#include "desktop/design/DSLineChartView.h"
#include "desktop/design/DSRangeBarView.h"
#include "desktop/design/DSCard.h"
#include "desktop/design/DSColorResolver.h"
#include "desktop/design/DSExpandLink.h"
#include "desktop/design/DSFindingSection.h"
#include "desktop/design/DSGlyph.h"
#include "desktop/design/DSInlineEmpty.h"
#include "desktop/design/DSInlineSegmented.h"
#include "desktop/design/DSLabel.h"
#include "desktop/design/DSProgressCapsuleView.h"
#include "desktop/design/DSSectionCaps.h"
#include "desktop/design/DSSettingRow.h"
#include "desktop/design/DSSettingsGroup.h"
#include "desktop/design/DSSplitBarView.h"
#include "desktop/design/DSSwitch.h"
#include "desktop/design/DSTile.h"
#include "desktop/design/DSTypography.h"
#include "desktop/design/DSValue.h"
#include "desktop/design/DSWindowPage.h"

namespace vantorel {

namespace {

using Tone = DSProgressCapsule::Tone;
// The input for the empty cases of the capsule and the split bar.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Hands the column back through `column`, so each builder can fill it and then return the root.
// DSWindowPage::apply sets the page layout, and the spacing is set after it.
QWidget* page(QBoxLayout*& column, int spacing = 12) {
    auto* root = new QWidget;
    column = new QVBoxLayout(root);
    DSWindowPage::apply(column);
    column->setSpacing(spacing);
    return root;
}

// The one-line tertiary footnote that captions each case.
DSLabel* note(const QString& text, QWidget* parent) {
    auto* label = new DSLabel(text, DSText::footnote, DSColor::textTertiary, parent);
    label->setMaximumLines(1);
    return label;
}

// The type scale, each line box outlined so its height can be checked.
class TypeScale final : public QWidget {
public:
    // Each caption names a style with its point size and line height. Some carry figures to check
    // the digits' glyphs in that style.
    TypeScale() {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        const std::pair<const char*, DSTextStyle> styles[] = {
            {"title2 17/22", DSText::title2},           {"title3 15/20", DSText::title3},
            {"pageTitle 16/21", DSText::pageTitle},     {"body 13/16", DSText::body},
            {"callout 12/15", DSText::callout},         {"subheadline 11/14", DSText::subheadline},
            {"footnote 10/13", DSText::footnote},       {"caption 10/13", DSText::caption},
            {"windowRow 12.5/16", DSText::windowRow},   {"windowMetric 12.5/16 0123456789", DSText::windowMetric},
            {"metricRow 15/20 1,111.1", DSText::metricRow}, {"metricLarge 22/26 8.5 W", DSText::metricLarge},
            {"tileValue 17/22 42.0", DSText::tileValue},
        };
        for (const auto& [text, style] : styles) {
            auto* label = new DSLabel(QString::fromUtf8(text), style, DSColor::textPrimary, this);
            label->setMaximumLines(1);
            column->addWidget(label);
        }
    }

protected:
    // The parent paints before its children, so the outlines sit under the labels' text. A
    // zero-width pen draws a one-pixel line at any ratio.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(QPen(DSColorResolver::color(DSColor::separator, palette()), 0));
        // Shrinks each box by half a pixel on the right and bottom so its outline stays inside the
        // label's box rather than on the row where the next label starts.
        for (auto* child : findChildren<DSLabel*>()) p.drawRect(QRectF(child->geometry()).adjusted(0, 0, -0.5, -0.5));
    }
};

// Swatches of every role over the window colour.
class Roles final : public QWidget {
public:
    // Roles has no layout or size hint, so this minimum is its height: 19 roles × 18 px = 342 px.
    Roles() { setMinimumHeight(static_cast<int>(kRoles.size()) * 18); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        int y = 0;
        for (const auto& [name, role] : kRoles) {
            // Each row is 18 px tall: a 40 × 14 swatch 2 px down, and the name 50 px in with its
            // baseline 13 px down.
            p.fillRect(QRectF(0, y + 2, 40, 14), DSColorResolver::color(role, palette()));
            p.setPen(DSColorResolver::color(DSColor::textSecondary, palette()));
            p.setFont(DSTypography::font(DSText::footnote));
            p.drawText(QPointF(50, y + 13), QString::fromUtf8(name));
            y += 18;
        }
    }

private:
    // The array's size must equal the number of entries given; the constructor's height counts
    // them.
    static constexpr std::array<std::pair<const char*, DSColor>, 19> kRoles{{
        {"textPrimary", DSColor::textPrimary},       {"textSecondary", DSColor::textSecondary},
        {"textTertiary", DSColor::textTertiary},     {"textQuaternary", DSColor::textQuaternary},
        {"fillTrack", DSColor::fillTrack},           {"fillRaised", DSColor::fillRaised},
        {"fillHover", DSColor::fillHover},           {"fillSubtle", DSColor::fillSubtle},
        {"fillFaint", DSColor::fillFaint},           {"fillSelected", DSColor::fillSelected},
        {"separator", DSColor::separator},           {"dataPrimary", DSColor::dataPrimary},
        {"dataSecondary", DSColor::dataSecondary},   {"accent", DSColor::accent},
        {"gain", DSColor::gain},                     {"attention", DSColor::attention},
        {"destructive", DSColor::destructive},       {"powerSave", DSColor::powerSave},
        {"surfaceOpaque", DSColor::surfaceOpaque},
    }};
};

QWidget* values() {
    QBoxLayout* column;
    auto* root = page(column, 8);
    // The cases vary the unit (a symbol or a word), the role, the style, a tint, and one value
    // with no unit at all.
    const std::pair<const char*, DSValue::Config> rows[] = {
        {"tile style, symbol unit", {.number = "42", .unit = "%", .style = DSText::tileValue}},
        {"callout, symbol unit", {.number = "42", .unit = "%", .style = DSText::callout}},
        {"callout, word unit, context", {.number = "12.5", .unit = "W", .role = DSValueRole::context}},
        {"metric row, muted", {.number = "3 h 20", .unit = "min", .style = DSText::metricRow, .role = DSValueRole::muted}},
        {"large, gain tint", {.number = "1.5", .unit = "W", .style = DSText::metricLarge, .tint = DSColor::gain}},
        {"no unit", {.number = "\u2014", .style = DSText::metricRow}},
    };
    for (const auto& [caption, config] : rows) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        // The value keeps its width, and the caption takes the stretch and the leftover space.
        row->addWidget(new DSValue(config, root), 0, Qt::AlignVCenter);
        row->addWidget(note(QString::fromUtf8(caption), root), 1, Qt::AlignVCenter);
        column->addLayout(row);
    }
    return root;
}

QWidget* tiles() {
    QBoxLayout* column;
    auto* root = page(column);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(new DSTile({.caption = "Average draw", .value = "8.5", .unit = "W"}, root));
    row->addWidget(new DSTile(
        {.caption = "Screen share", .value = "42", .unit = "%", .detail = "of the session", .tone = DSTile::ValueTone::gain},
        root));
    // Three tiles share a 480 px scene, and the third's long caption and detail check wrapping in
    // a narrow tile.
    row->addWidget(new DSTile({.caption = "Longest session with a rather long caption",
                               .value = "5 h 12",
                               .unit = "min",
                               .detail = "on battery since the last full charge, measured",
                               .tone = DSTile::ValueTone::attention},
                              root));
    column->addLayout(row);
    return root;
}

QWidget* cards() {
    QBoxLayout* column;
    auto* root = page(column);
    // The same two labels go in each emphasis, so only the card's treatment differs.
    for (auto emphasis : {DSCard::Emphasis::quiet, DSCard::Emphasis::raised}) {
        auto* card = new DSCard(emphasis, 12, 12, root);
        const bool quiet = emphasis == DSCard::Emphasis::quiet;
        card->contentLayout()->addWidget(new DSLabel(quiet ? "A quiet card" : "A raised card", DSText::body,
                                                     DSColor::textPrimary, card));
        card->contentLayout()->addWidget(new DSLabel(
            "Cards hold tiles, explanations and other blocks; both kinds have the hairline border.",
            DSText::footnote, DSColor::textTertiary, card));
        column->addWidget(card);
    }
    return root;
}

QWidget* capsules() {
    QBoxLayout* column;
    auto* root = page(column, 6);
    // The captions record the input and what the capsule should show: 1.7 draws full and NaN draws
    // empty.
    const std::pair<const char*, DSProgressCapsule> rows[] = {
        {"0", {.progress = 0}},
        {"0.5 gain", {.progress = 0.5, .tone = Tone::gain}},
        {"1.7 attention (full)", {.progress = 1.7, .tone = Tone::attention}},
        {"0.3 accent, 6 high", {.progress = 0.3, .tone = Tone::accent, .height = 6}},
        {"NaN (empty)", {.progress = kNaN}},
    };
    for (const auto& [caption, capsule] : rows) {
        column->addWidget(note(QString::fromUtf8(caption), root));
        column->addWidget(new DSProgressCapsuleView(capsule, root));
    }
    return root;
}

QWidget* splitBars() {
    QBoxLayout* column;
    auto* root = page(column, 6);
    // Segment ids are just their indexes as strings.
    auto bar = [](std::vector<std::pair<double, Tone>> parts) {
        DSSplitBar b;
        int i = 0;
        for (auto [f, t] : parts) b.segments.push_back({std::to_string(i++), f, t});
        return b;
    };
    // The third case's fractions add up to 1.5 and the caption expects a third each. The fourth
    // puts NaN between two halves, and the last has no segments.
    const std::pair<const char*, DSSplitBar> rows[] = {
        {"0.5 / 0.25 / 0.25", bar({{0.5, Tone::neutral}, {0.25, Tone::gain}, {0.25, Tone::attention}})},
        {"0.2 / 0.3, rest of the track empty", bar({{0.2, Tone::accent}, {0.3, Tone::neutral}})},
        {"0.5 / 0.5 / 0.5, a third each", bar({{0.5, Tone::gain}, {0.5, Tone::neutral}, {0.5, Tone::attention}})},
        {"0.5 / NaN / 0.5", bar({{0.5, Tone::neutral}, {kNaN, Tone::gain}, {0.5, Tone::accent}})},
        {"no segments", bar({})},
    };
    for (const auto& [caption, b] : rows) {
        column->addWidget(note(QString::fromUtf8(caption), root));
        column->addWidget(new DSSplitBarView(b, root));
    }
    return root;
}

QWidget* glyphs() {
    QBoxLayout* column;
    auto* root = page(column, 8);
    const char* symbols[] = {"info.circle", "chevron.right", "chevron.down", "chevron.up", "chevron.left", "bolt.fill",
                             "leaf.fill", "moon.fill", "battery.100", "gearshape.fill", "exclamationmark.triangle",
                             "application"};
    const std::pair<DSGlyph::Size, DSColor> sizes[] = {{DSGlyph::Size::small, DSColor::textSecondary},
                                                       {DSGlyph::Size::control, DSColor::accent},
                                                       {DSGlyph::Size::hero, DSColor::textPrimary}};
    // One row per size, all twelve symbols in the size's tone, with a stretch so they pack to the
    // left.
    for (const auto& [size, tone] : sizes) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        for (const char* s : symbols) row->addWidget(new DSGlyph(s, size, tone, root), 0, Qt::AlignVCenter);
        row->addStretch(1);
        column->addLayout(row);
    }
    auto* tones = new QHBoxLayout;
    tones->setSpacing(8);
    // The same symbol in each status tone at the control size.
    for (auto tone : {DSColor::gain, DSColor::attention, DSColor::destructive, DSColor::powerSave})
        tones->addWidget(new DSGlyph("bolt.fill", DSGlyph::Size::control, tone, root));
    tones->addStretch(1);
    column->addLayout(tones);
    return root;
}

// Every symbol we draw, at the control and the hero size, with its name.
QWidget* symbolSheet() {
    QBoxLayout* column;
    auto* root = page(column, 8);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    // Lists the SVG files in the :/symbols resource directory, sorted by name, so the sheet grows
    // with the resource set without code changes.
    const QStringList names = QDir(QStringLiteral(":/symbols")).entryList({QStringLiteral("*.svg")}, QDir::Files,
                                                                          QDir::Name);
    constexpr int kColumns = 4;
    for (int i = 0; i < names.size(); ++i) {
        // Drops the ".svg" extension to get the name DSGlyph is given.
        const QString name = names[i].chopped(4);
        auto* cell = new QHBoxLayout;
        cell->setSpacing(6);
        cell->addWidget(new DSGlyph(name, DSGlyph::Size::control, DSColor::textSecondary, root), 0, Qt::AlignVCenter);
        cell->addWidget(new DSGlyph(name, DSGlyph::Size::hero, DSColor::textPrimary, root), 0, Qt::AlignVCenter);
        auto* label = note(name, root);
        // Lets long names shrink in their cell instead of widening the four-column grid past the
        // scene's width.
        label->setMinimumWidth(0);
        cell->addWidget(label, 1, Qt::AlignVCenter);
        // Fills row by row, four to a row: i = 9 lands in row 2, column 1.
        grid->addLayout(cell, i / kColumns, i % kColumns);
    }
    column->addLayout(grid);
    return root;
}

QWidget* findings() {
    QBoxLayout* column;
    auto* root = page(column, 20);
    // One section with a headline, a detail and a capsule, and one with neither text and an inline
    // empty message.
    column->addWidget(new DSFindingSection(
        "Battery wear", QString("Your battery holds 91% of its design capacity"),
        QString("Compared with the capacity it was built for, 52.4 Wh"),
        new DSProgressCapsuleView({.progress = 0.91, .tone = Tone::gain}), root));
    column->addWidget(new DSFindingSection("Nights", std::nullopt, std::nullopt,
                                           new DSInlineEmpty("No nights measured yet. Leave the laptop asleep on "
                                                             "battery overnight and the drain shows up here."),
                                           root));
    return root;
}

QWidget* links() {
    QBoxLayout* column;
    auto* root = page(column, 10);
    column->addWidget(new DSBackLink("History", root), 0, Qt::AlignLeft);
    column->addWidget(new DSExpandLink(12, false, root), 0, Qt::AlignLeft);
    column->addWidget(new DSExpandLink(12, true, root), 0, Qt::AlignLeft);
    column->addWidget(new DSInlineEmpty("Nothing has drawn noticeable power in the last hour. Applications appear "
                                        "here once they have been measured for a full minute.",
                                        root));
    return root;
}

QWidget* segmented() {
    QBoxLayout* column;
    auto* root = page(column, 8);
    using O = DSInlineSegmented::Option;
    column->addWidget(note("tabs", root));
    // The second argument picks the option by value: 2 selects "Yesterday" here.
    column->addWidget(new DSInlineSegmented({O{1, "Today"}, O{2, "Yesterday"}, O{3, "7 days"}}, 2,
                                            DSInlineSegmented::Size::tabs, root),
                      0, Qt::AlignLeft);
    column->addWidget(note("inline, selected option disabled", root));
    // The selected option is also the one created disabled by its third field.
    column->addWidget(new DSInlineSegmented({O{1, "By role"}, O{2, "By process", false}}, 2,
                                            DSInlineSegmented::Size::inline_, root),
                      0, Qt::AlignLeft);
    column->addWidget(note("inline, selection matching no option", root));
    // 5 matches neither option's value.
    column->addWidget(new DSInlineSegmented({O{1, "1 day"}, O{10, "10 days"}}, 5, DSInlineSegmented::Size::inline_,
                                            root),
                      0, Qt::AlignLeft);
    return root;
}

QWidget* settings() {
    QBoxLayout* column;
    auto* root = page(column, 16);
    auto* general = new DSSettingsGroup(QString("General"), root);
    // Rows differ in tone, whether they have a detail, the kind of control, and in the last row a
    // final false.
    general->addRow(new DSSettingRow("Launch at login", std::nullopt, new DSSwitch(true)));
    auto* combo = new QComboBox;
    combo->addItems({"1 hour", "3 hours"});
    general->addRow(new DSSettingRow("History period",
                                     QString("How far back the popover's list of applications looks. A longer "
                                             "period smooths out short bursts."),
                                     combo, DSSettingRow::Tone::raised));
    general->addRow(new DSSettingRow("Notifications are off",
                                     QString("Alerts about heavy applications cannot be shown."),
                                     new QPushButton("Allow"), DSSettingRow::Tone::attention));
    general->addRow(new DSSettingRow("Share anonymous statistics", QString("Unavailable in this build."),
                                     new DSSwitch(false), DSSettingRow::Tone::raised, false));
    column->addWidget(general);
    // nullopt gives the group no caption.
    auto* untitled = new DSSettingsGroup(std::nullopt, root);
    untitled->addRow(new DSSettingRow("A group without a caption", std::nullopt, new DSSwitch(false)));
    column->addWidget(untitled);
    column->addWidget(new DSSectionCaps("A section caption of Mixed Case", root));
    return root;
}

QWidget* typeScale() {
    QBoxLayout* column;
    auto* root = page(column);
    column->addWidget(new TypeScale);
    return root;
}

QWidget* roles() {
    QBoxLayout* column;
    auto* root = page(column);
    column->addWidget(new Roles);
    return root;
}

QWidget* batteryGlyphs() {
    QBoxLayout* column;
    auto* root = page(column, 8);
    // Read from the application palette at build time, which decides the glyph's outline colour.
    const bool dark = DSColorResolver::isDark(root->palette());
    const QColor label = dark ? Qt::white : Qt::black;
    const QColor save = DSColorResolver::color(DSColor::powerSave, root->palette());
    struct Row {
        const char* caption;
        DSBatteryGlyph glyph;
        QColor fill;
    };
    // The captions name the fields: level, bolt, and a width of 25 or 100. The power-save row
    // alone uses the power-save fill.
    const Row rows[] = {
        {"0", {0, false, 25}, label},          {"0.35", {0.35, false, 25}, label},
        {"1", {1, false, 25}, label},          {"1, bolt", {1, true, 25}, label},
        {"0.6, bolt, power save", {0.6, true, 25}, save}, {"0.8, bolt, 100 wide", {0.8, true, 100}, label},
    };
    for (const auto& r : rows) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(new DSBatteryGlyphView(r.glyph, {label, r.fill}, root), 0, Qt::AlignVCenter);
        row->addWidget(note(QString::fromUtf8(r.caption), root), 1, Qt::AlignVCenter);
        column->addLayout(row);
    }
    return root;
}

QWidget* barLegends() {
    QBoxLayout* column;
    auto* root = page(column, 10);
    using Item = DSBarLegend::Item;
    // Each item's "%@" marks where its value and unit go. The last item has a nullopt tone and
    // markup that its caption expects to show as text.
    const std::pair<const char*, DSBarLegend> rows[] = {
        {"empty", {}},
        {"one", {{Item::toned(Tone::accent, "avg %@", "3.5", "W")}}},
        {"crowded, wrapping",
         {{Item::column(DSChart::Series::apps, "Apps"), Item::column(DSChart::Series::baseline, "Screen and system"),
           Item::toned(Tone::gain, "%@ saved", "42", "%"), Item::toned(Tone::attention, "peak %@", "18.5", "W"),
           Item::toned(std::nullopt, "<b>not markup</b> %@", "1.0", "W")}}},
    };
    for (const auto& [caption, legend] : rows) {
        column->addWidget(note(QString::fromUtf8(caption), root));
        column->addWidget(new DSBarLegendView(legend, root));
    }
    column->addStretch(1);
    return root;
}

QWidget* drawNow() {
    QBoxLayout* column;
    auto* root = page(column, 16);
    // The fourth case has no draw at all. The third has apps above the machine with the legend
    // turned off. The second's 0.5 appears as 30 seconds in its caption.
    const std::pair<const char*, DSDrawNowBlock> rows[] = {
        {"10.2 W, apps 3.3 W", {10.2, 3.3, 5}},
        {"0.3 W, apps 0.1 W, 30 seconds", {0.3, 0.1, 0.5}},
        {"apps above the machine, no legend", {4.0, 6.2, 90, false}},
        {"no draw: nothing below", {0, 0, 5}},
    };
    for (const auto& [caption, block] : rows) {
        column->addWidget(note(QString::fromUtf8(caption), root));
        column->addWidget(new DSDrawNowBlockView(block, root));
    }
    column->addStretch(1);
    return root;
}

QWidget* barCharts() {
    QBoxLayout* column;
    auto* root = page(column, 14);
    // Bar i sits i days after the epoch at 0.15 + 0.5 × ((37i mod 11) / 11): bar 1 is 0.15 + 0.5 ×
    // 4/11 ≈ 0.33. Every fourth bar, from bar 0, gets 0 as its second value instead of 0.12.
    auto bars = [](int n) {
        std::vector<DSBarChart::Bar> out;
        for (int i = 0; i < n; ++i)
            out.push_back({Instant::fromMillis(i * 86'400'000LL), 0.15 + 0.5 * ((i * 37) % 11) / 11.0,
                           i % 4 == 0 ? 0.0 : 0.12});
        return out;
    };
    // Turns a bar's id back into its day number: bar 0 reads "Day 1".
    auto day = [](Instant id) { return QString("Day %1").arg(id.millis() / 86'400'000LL + 1); };

    column->addWidget(note("empty, free labels", root));
    DSBarChart empty;
    empty.axisLabels = {"0:00", "12:00", "now"};
    empty.height = 48;
    // No bars, no day formatter and no selection callback; only the free axis labels.
    column->addWidget(new DSBarChartView(empty, {}, {}, root));

    column->addWidget(note("one bar, packed, ceiling", root));
    DSBarChart one;
    one.bars = bars(1);
    one.maxColumnWidth = 18;
    one.ceilingValue = DSChartValue{"12", "W"};
    one.showsLegend = false;
    one.height = 64;
    column->addWidget(new DSBarChartView(one, day, {}, root));

    column->addWidget(note("twelve bars: peak, selection, average under the ceiling", root));
    DSBarChart crowded;
    crowded.bars = bars(12);
    crowded.bars[7].tone = DSColor::attention;
    // Peak, selection and an attention tone go to different bars (4, 9 and 7), so each treatment
    // can be seen on its own.
    crowded.peak = crowded.bars[4].id;
    crowded.selection = crowded.bars[9].id;
    crowded.average = 0.6;
    crowded.averageValue = DSChartValue{"7.5", "W"};
    crowded.ceilingValue = DSChartValue{"15", "W"};
    crowded.height = 64;
    // A selection callback that ignores the id, unlike the empty one given to the other charts.
    column->addWidget(new DSBarChartView(crowded, day, [](std::optional<Instant>) {}, root));
    return root;
}

QWidget* bandCharts() {
    QBoxLayout* column;
    auto* root = page(column, 14);
    // Each chart gets its values, the low and high end labels, and optionally a final true, which
    // the captions call highlighted.
    const std::pair<const char*, DSBandChart> rows[] = {
        {"empty", {{}, "0%", "100%"}},
        {"one, highlighted", {{7}, "0%", "100%", true}},
        {"10, 1, 0", {{10, 1, 0}, "low", "high"}},
        {"crowded, last highlighted", {{3, 9, 14, 22, 30, 18, 6, 2, 1, 4}, "0%", "100%", true}},
    };
    for (const auto& [caption, chart] : rows) {
        column->addWidget(note(QString::fromUtf8(caption), root));
        column->addWidget(new DSBandChartView(chart, root));
    }
    column->addStretch(1);
    return root;
}

QWidget* rangeBars() {
    QBoxLayout* column;
    auto* root = page(column, 14);
    const DSRangeLegend::Item avg{DSColor::textPrimary, "average %@", "31.4", "°C"};
    const DSRangeLegend::Item now{DSColor::accent, "now %@", "36", "°C"};
    // The warm band starts at (35 − 21.5) / (38.49 − 21.5) = 13.5 / 16.99 ≈ 0.79 of the bar. In
    // the third row the primary value 50 lies above the upper bound 45 and the second value −3
    // lies below the lower bound.
    const std::pair<const char*, DSRangeBar> rows[] = {
        {"no legend, equal bounds", {.lowerBound = 30, .upperBound = 30, .primary = 30}},
        {"21.5 to 38.49, warm from 35", {21.5, 38.49, 31.4, 36.0, DSColor::accent, {avg, now}, (35 - 21.5) / (38.49 - 21.5)}},
        {"-0.5 to 45, readings outside", {-0.5, 45, 50, -3.0, DSColor::attention, {avg}, 0}},
    };
    for (const auto& [caption, bar] : rows) {
        column->addWidget(note(QString::fromUtf8(caption), root));
        column->addWidget(new DSRangeBarView(bar, root));
    }
    column->addStretch(1);
    return root;
}

QWidget* lineCharts() {
    QBoxLayout* column;
    auto* root = page(column, 12);
    using K = DSLineChart::SegmentKind;
    // Hours since the epoch as an Instant, so the chart's range is 0 to 24 h.
    const auto t = [](double hours) { return Instant::fromMillis(static_cast<std::int64_t>(hours * 3'600'000)); };
    DSLineChart base;
    base.rangeStart = t(0);
    base.rangeEnd = t(24);
    base.valueHigh = 100;
    base.grid = {{100, "100%"}, {50, "50%"}, {0, ""}};
    // Ticks at 0, 6, 12 and 18; the loop stops before 24.
    for (int h = 0; h < 24; h += 6) base.ticks.push_back({t(h), std::to_string(h) + ":00"});

    column->addWidget(note("empty: grid and ticks only", root));
    column->addWidget(new DSLineChartView(base, root));

    column->addWidget(note("one point, a step and a one-point charge", root));
    DSLineChart few = base;
    // Each segment kind with the fewest points: a single-point line, a four-point step and a
    // single-point shaded span.
    few.segments = {{K::line, {{t(3), 80}}},
                    {K::step, {{t(6), 90}, {t(9), 70}, {t(12), 40}, {t(15), 55}}},
                    {K::shaded, {{t(18), 0}}}};
    column->addWidget(new DSLineChartView(few, root));

    column->addWidget(note("960 points, charging on the rail, out-of-range values pinned", root));
    DSLineChart crowded = base;
    DSLineChart::Segment day{K::line, {}};
    // 960 points 0.025 h apart span 0 to 23.975 h. The two sines add up to about 109 at most,
    // which is above valueHigh 100, so some values must be pinned.
    for (int i = 0; i < 960; ++i)
        day.points.push_back({t(i * 0.025), 55 + 50 * std::sin(i / 70.0) + 4 * std::sin(i / 3.0)});
    // Two shaded spans on the zero line and one single-point blank, drawn over the full-day line.
    crowded.segments = {day, {K::shaded, {{t(4), 0}, {t(7.5), 0}}}, {K::blank, {{t(12), 50}}},
                        {K::shaded, {{t(20), 0}, {t(22), 0}}}};
    column->addWidget(new DSLineChartView(crowded, root));
    column->addStretch(1);
    return root;
}

QWidget* hints() {
    // The same builder serves two scenes, at 720 px and 280 px, so the bubble can be seen wide and
    // narrow.
    auto* root = new QWidget;
    root->setMinimumHeight(220);
    auto* layout = new QVBoxLayout(root);
    DSWindowPage::apply(layout);
    auto* row = new QHBoxLayout;
    row->addWidget(new DSSectionCaps("Power the computer uses now", root));
    row->addStretch(1);
    // Pinned so the picture shows the bubble without a pointer.
    row->addWidget(new DSInfoDot("Everything the computer used over the last minutes. Quitting can only remove "
                                 "Apps; the screen and the system stay.",
                                 {}, true, root));
    layout->addLayout(row);
    auto* low = new QHBoxLayout;
    low->addWidget(new DSInfoDot("A short hint.", {}, false, root));
    low->addStretch(1);
    // The stretch pushes the second, unpinned dot to the bottom of the page.
    layout->addStretch(1);
    layout->addLayout(low);
    DSHintLayerView::install(root);
    return root;
}

QWidget* badges() {
    QBoxLayout* column;
    auto* root = page(column, 8);
    using T = DSBadge::Tone;
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    // Each tone once; the attention badge and the long badge below set the third field true.
    for (const auto& b : std::vector<DSBadge>{{"running", T::live}, {"neutral", T::neutral},
                                              {"attention", T::attention, true}, {"gain", T::gain},
                                              {"selected", T::selected}})
        row->addWidget(new DSBadgeView(b, root));
    row->addStretch(1);
    column->addLayout(row);
    column->addWidget(new DSBadgeView({"a long title never wraps", T::gain, true}, root), 0, Qt::AlignLeft);
    column->addStretch(1);
    return root;
}

QWidget* emptyStates() {
    QBoxLayout* column;
    auto* root = page(column, 8);
    // The first empty state has neither a detail nor an action; the second has both.
    column->addWidget(new DSEmptyState("bolt.fill", "No battery found", std::nullopt, nullptr, root));
    column->addWidget(new DSEmptyState("moon.fill", "No sessions yet",
                                       QString("Sessions appear here after the laptop has run on battery for a "
                                               "while; a long detail wraps onto centred lines."),
                                       new QPushButton("Open settings"), root));
    // A one-word explanation beside a long one that must wrap.
    column->addWidget(new DSExplainCard("Short.", root));
    column->addWidget(new DSExplainCard("Batteries lose capacity as they age; this figure compares what the battery "
                                        "holds now with what it held when new, measured at full charge.",
                                        root));
    column->addStretch(1);
    return root;
}

QWidget* promises() {
    QBoxLayout* column;
    auto* root = page(column, 10);
    column->addWidget(new DSPromiseLineView("Quitting it gives", 120, 0.2, "Why this estimate", {}, root));
    column->addWidget(new DSPromiseLineView("Quitting Some Application With A Very Long Name gives", 47, 0.35,
                                            "Why this estimate", {}, root));
    // The receipt with only its first two texts, then with all five.
    column->addWidget(new DSReceiptBlock("Saved 2.0 W", "after it quit.", std::nullopt, std::nullopt, std::nullopt, root));
    column->addWidget(new DSReceiptBlock("Saved 2.0 W", "The draw fell by 1.5 W in the two minutes after it quit.",
                                         QString("1.5 W"), QString("About 25 min more on this charge"),
                                         QString("The promise was 20 min"), root));
    column->addStretch(1);
    return root;
}

QWidget* recCards() {
    QBoxLayout* column;
    auto* root = page(column, 10);
    // A card with only a label and a title, then one with every field, and one with a long
    // marked-up title.
    column->addWidget(new DSRecCardView({.label = "Tip", .title = "Lower the screen brightness"}, {}, {}, root));
    auto* quit = new QPushButton("Quit Editor");
    auto* later = new QPushButton("Not now");
    column->addWidget(new DSRecCardView(
        {.label = "Recommendation",
         .title = "Quit Editor to gain 40 min",
         .titleHighlight = "40 min",
         .icon = DSAppIcon::symbol("gearshape"),
         .titleInfo = "Editor drew 4.2 W on average over the last hour, more than any other application.",
         .sub = "Drawing 4.2 W for 1 hr 12 min"},
        {.value = DSMetricValue::make("4.2", QString("W"), DSColor::attention),
         .actions = {quit, later},
         .footer = note("Measured over the last hour", root)},
        [] {}, root));
    column->addWidget(new DSRecCardView(
        {.label = "Charging care",
         .labelTone = DSColor::gain,
         .title = "Some Application With A Really Very Long Name keeps the machine awake <b>all night</b>, "
                  "on battery, every night this week",
         .titleHighlight = "night",
         .titleInfo = "A long title wraps to two lines and is cut; the figure keeps its size."},
        {.value = DSMetricValue::make("1,234.5", QString("W"))}, {}, root));
    column->addStretch(1);
    return root;
}

// Three stored windows of a battery session, as the store hands them out.
std::vector<EnergyWindow> storedWindows() {
    // ProcessEnergy from a path, its energy and an optional bundle id.
    const auto process = [](const char* path, double wh, std::optional<std::string> bundle = std::nullopt) {
        ProcessEnergy p;
        p.path = path;
        p.bundleID = std::move(bundle);
        p.energyWh = wh;
        return p;
    };
    std::vector<EnergyWindow> windows;
    // Energy per window for the four processes, in the order listed below.
    const double whs[][4] = {{0.060, 0.031, 0.012, 0.004}, {0.071, 0.025, 0.010, 0.002}, {0.055, 0.040, 0.015, 0.001}};
    for (int i = 0; i < 3; ++i) {
        EnergyWindow w;
        // Window starts lie 90 s apart, the same as each window's duration, so the three windows
        // run back to back.
        w.timestamp = Instant::fromMillis(1'765'600'000'000LL + i * 90'000LL);
        w.id = std::to_string(w.timestamp.millis());
        w.durationSeconds = 90;
        w.isCompleted = true;
        w.processEnergyList = {
            process("/usr/lib/firefox/firefox", whs[i][0], "org.mozilla.firefox"),
            process("/usr/bin/code", whs[i][1]),
            process("/opt/<b>Some Application</b> With A Really Very Long Name/bin/app", whs[i][2]),
            process("/usr/bin/pipewire", whs[i][3]),
        };
        // Window 0 totals 0.05 + 0.060 + 0.031 + 0.012 + 0.004 = 0.157 Wh. Over its 90 s that
        // averages 0.157 × 3600 / 90 ≈ 6.28 W.
        double total = 0.05; // the screen and the system
        for (const auto& p : w.processEnergyList) total += p.energyWh;
        w.totalEnergyWh = total;
        w.avgWatts = total * 3600 / 90;
        windows.push_back(w);
    }
    return windows;
}

QWidget* windowRows() {
    QBoxLayout* column;
    auto* root = page(column, 8);
    // Each consumer's share of the windows, largest first.
    const auto windows = storedWindows();
    double total = 0, seconds = 0;
    std::vector<std::pair<std::string, double>> shares;
    for (const auto& w : windows) {
        total += w.totalEnergyWh;
        seconds += w.durationSeconds;
        for (const auto& p : w.processEnergyList) {
            // The name after the last slash. With no slash, rfind gives npos and npos + 1 wraps to
            // 0, so the whole path is kept.
            const std::string name = p.path.substr(p.path.rfind('/') + 1);
            // The long-named process's row title keeps its markup.
            const std::string title = p.path.find("Some Application") != std::string::npos
                                          ? "<b>Some Application</b> With A Really Very Long Name"
                                          : name;
            // Entries with the same title are summed across the three windows, so four consumers
            // come out of twelve process entries.
            auto it = std::find_if(shares.begin(), shares.end(), [&](const auto& e) { return e.first == title; });
            if (it == shares.end()) shares.emplace_back(title, p.energyWh);
            else it->second += p.energyWh;
        }
    }
    // Sorted by energy, largest first: the first path totals 0.186 Wh, then 0.096, 0.037 and
    // 0.007.
    std::sort(shares.begin(), shares.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    const auto rowFor = [&](std::size_t i) {
        // Shares are taken of the total including the 0.05 Wh per window for screen and system
        // (0.476 Wh in all), so the four shares add up to about 0.68, not 1.
        const auto parts = ShareFormatter::parts(shares[i].second / total);
        // Symbols stand in for the applications' icons; the last has none
        // found and shows the fallback.
        const char* symbols[] = {"gearshape", "bolt.fill", "moon.fill"};
        DSWindowRow row{.icon = i < 3 ? DSAppIcon::symbol(symbols[i]) : DSAppIcon::bundle("/nonexistent/app.desktop"),
                        .title = shares[i].first, .value = parts.number, .unit = parts.unit,
                        .valueCaption = PowerFormatter::watts(shares[i].second * 3600 / seconds) + " avg",
                        .valueRole = DSValueRoles::row(static_cast<int>(i), 0)};
        // Only the second row gets a subtitle and only the third a collapsed disclosure, so each
        // variation shows on one row.
        if (i == 1) row.subtitle = "3 processes";
        if (i == 2) row.disclosure = DSAppRow::Disclosure::collapsed;
        return row;
    };

    column->addWidget(note("empty list: no panel", root));
    column->addWidget(new DSWindowListView(0, [](int) { return new QWidget; }, 40, root));
    column->addWidget(note("one row that opens a page", root));
    column->addWidget(new DSWindowListView(1, [&](int) { return new DSWindowRowView(rowFor(0), [] {}); }, 40, root));
    column->addWidget(note("three stored windows, every consumer", root));
    column->addWidget(new DSWindowListView(
        static_cast<int>(shares.size()),
        [&](int i) {
            const auto index = static_cast<std::size_t>(i);
            // The last row has no page to open; its value still lines up.
            return new DSWindowRowView(rowFor(index), index + 1 < shares.size() ? std::function<void()>([] {}) : nullptr);
        },
        40, root));
    column->addWidget(note("no icons, expanded, no chevron column", root));
    column->addWidget(new DSWindowListView(
        2,
        [&](int i) {
            // The first row is shown expanded; the second gives up its chevron column.
            DSWindowRow row = rowFor(static_cast<std::size_t>(i));
            row.showsIcon = false;
            if (i == 0) row.disclosure = DSAppRow::Disclosure::expanded;
            else row.reservesChevron = false;
            return new DSWindowRowView(row);
        },
        40, root));
    column->addWidget(note("a session row on the same frame", root));
    column->addWidget(new DSWindowListView(
        1,
        [&](int) {
            // The range runs from the first window's start to the last window's start; the
            // duration is the 270 s passed as 4.5.
            auto* leading = new DSLabel(QString::fromStdString(ClockFormatter::time(windows.front().timestamp) + " \u2013 " +
                                                               ClockFormatter::time(windows.back().timestamp)),
                                        DSText::windowRow, DSColor::textPrimary);
            leading->setMaximumLines(1);
            auto* trailing = new DSValue({.number = QString::fromStdString(ClockFormatter::duration(seconds / 60)),
                                          .style = DSText::windowMetric});
            // A bare row shell with a leading and trailing widget, in the same list frame as the
            // consumer rows.
            return new DSWindowRowShell(leading, trailing, {.action = [] {}});
        },
        40, root));
    column->addStretch(1);
    return root;
}

QWidget* powerGroups() {
    QBoxLayout* column;
    auto* root = page(column, 10);
    using Item = DSBarLegend::Item;
    // The segments match the legend's figures: 3.3 / 10.2 ≈ 0.32 for apps and 6.9 / 10.2 ≈ 0.68
    // for the rest.
    column->addWidget(new DSPowerBarView(
        {.title = "Power the computer uses now",
         .info = "Everything the computer used over the last minutes.",
         .caption = "last 5 min",
         .total = "10.2",
         .totalUnit = "W",
         .segments = {{"apps", 0.32, Tone::accent}, {"base", 0.68, Tone::neutral}},
         .legend = {Item::toned(Tone::accent, "Apps %@", "3.3", "W"), Item::toned(Tone::neutral, "Screen and system %@", "6.9", "W")},
         .legendCaption = "Quitting can only remove Apps; the screen and the system stay, whatever is open"},
        root, [] {}));
    // Only a title and a total, with no unit, segments or legend.
    column->addWidget(new DSPowerBarView({.title = "Bare total", .total = "0.3"}, root));
    const auto appRows = [](int n) {
        return new DSAppListView(n, [](int i) {
            // Rows cycle through three fixtures by i mod 3; the second name carries markup and is
            // long enough to elide.
            const char* names[] = {"Editor", "<b>Browser</b> with a very long name that must elide", "Terminal"};
            const char* values[] = {"2.1", "0.9", "0.3"};
            return new DSAppRowView({.icon = DSAppIcon::symbol("gearshape"), .title = names[i % 3], .value = values[i % 3],
                                     .unit = "W"},
                                    [] {});
        });
    };
    DSPowerGroup apps{.symbol = "bolt.fill", .title = "Applications", .keyTone = DSColor::accent, .value = "3.3",
                      .unit = "W", .isExpanded = true, .canExpand = true};
    column->addWidget(note("expanded: the rows joined under the group", root));
    column->addWidget(new DSPowerGroupView(apps, [] {}, appRows(3), root));
    DSPowerGroup screen{.symbol = "battery.100", .title = "Screen and system", .value = "6.9", .unit = "W",
                        .canExpand = true};
    column->addWidget(note("collapsed", root));
    column->addWidget(new DSPowerGroupView(screen, [] {}, appRows(1), root));
    // isExpanded is set but canExpand is left at its default. Its caption expects no chevron and
    // no content even though it is given two rows.
    DSPowerGroup idle{.symbol = "moon.fill", .title = "Nothing to open, held open", .value = "0.1", .unit = "W",
                      .valueTint = DSColor::gain, .isExpanded = true};
    column->addWidget(note("cannot expand: no chevron, no content", root));
    column->addWidget(new DSPowerGroupView(idle, [] {}, appRows(2), root));
    column->addStretch(1);
    return root;
}

} // namespace

std::vector<Scene> Scene::all() {
    // Each entry is a name, the width the renderer lays the scene out at, and its builder. hints
    // appears twice, at 720 px and at 280 px.
    std::vector<Scene> scenes{
        {"type-scale", 320, typeScale}, {"color-roles", 240, roles},   {"value", 320, values},
        {"tile", 480, tiles},           {"card", 320, cards},          {"progress-capsule", 280, capsules},
        {"split-bar", 232, splitBars},  {"glyph", 440, glyphs},        {"finding-section", 340, findings},
        {"links", 320, links},          {"segmented", 320, segmented}, {"settings", 420, settings},
        {"battery-glyph", 240, batteryGlyphs}, {"bar-legend", 280, barLegends}, {"draw-now", 300, drawNow},
        {"bar-chart", 320, barCharts},  {"band-chart", 300, bandCharts}, {"range-bar", 320, rangeBars},
        {"badge", 360, badges},         {"empty-state", 320, emptyStates}, {"promise-receipt", 320, promises},
        {"line-chart", 360, lineCharts}, {"hint-wide", 720, hints},     {"hint-narrow", 280, hints},
        {"rec-card", 320, recCards},   {"window-rows", 320, windowRows},
        {"power-group", 320, powerGroups}, {"symbols", 720, symbolSheet},
    };
    // The other files' scenes are moved onto the end in a fixed order, after the component scenes.
    for (auto& scene : listScenes()) scenes.push_back(std::move(scene));
    for (auto& scene : StatsScenes::all()) scenes.push_back(std::move(scene));
    for (auto& scene : statsNightScenes()) scenes.push_back(std::move(scene));
    for (auto& scene : StatsChartScenes::all()) scenes.push_back(std::move(scene));
    for (auto& scene : batteryScenes()) scenes.push_back(std::move(scene));
    for (auto& scene : popoverScenes()) scenes.push_back(std::move(scene));
    for (auto& scene : methodologyScenes()) scenes.push_back(std::move(scene));
    for (auto& scene : SettingsScenes::all()) scenes.push_back(std::move(scene));
    for (auto& scene : popoverBatteryScenes()) scenes.push_back(std::move(scene));
    for (auto& scene : popoverChargingScenes()) scenes.push_back(std::move(scene));
    return scenes;
}

} // namespace vantorel
