/*
 * Checks the design components: colour roles resolved per appearance, label line boxes, tiles,
 * values and their units, the split bar, the progress capsule, disabled segments, links, the
 * spacing of setting rows and groups, and live switching between light and dark. Most tests lay a
 * widget out offscreen with draw, then compare its child geometry against fixed spacings, or
 * compare sampled pixels against DSColorResolver colours using near's per-channel tolerance.
 * paletteOf builds the light or dark palette from whatever application palette is current. The
 * last test changes the application palette, and it sets it back to light at its end.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

#include "core/design/DSChart.h"
#include "core/design/DSColorSpec.h"
#include "core/design/DSText.h"
#include "desktop/design/DSAppearance.h"
#include "desktop/design/DSBackLink.h"
#include "desktop/design/DSColorResolver.h"
#include "desktop/design/DSExpandLink.h"
#include "desktop/design/DSFindingSection.h"
#include "desktop/design/DSInlineSegmented.h"
#include "desktop/design/DSLabel.h"
#include "desktop/design/DSProgressCapsuleView.h"
#include "desktop/design/DSSettingRow.h"
#include "desktop/design/DSSwitch.h"
#include "desktop/design/DSSettingsGroup.h"
#include "desktop/design/DSSplitBarView.h"
#include "desktop/design/DSTile.h"
#include "desktop/design/DSTypography.h"
#include "desktop/design/DSValue.h"
#include "support/QtTestApp.h"

using namespace vantorel;

namespace {

using Tone = DSProgressCapsule::Tone;

using vantorel::testing::ensureApp;

// The palette is derived from the current application palette, so the result depends on any
// earlier QApplication::setPalette call.
QPalette paletteOf(bool dark) { return DSAppearance::paletteFor(dark, QApplication::palette()); }

// The event loop is spun in slices of at most 10 ms until the deadline passes. This lets queued
// events such as palette-change notifications and repaints be delivered before the test checks
// their effects.
void pump(int ms = 100) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Lays a widget out at a width and draws it on a transparent image.
QImage draw(QWidget& w, int width, int height = -1) {
    // WA_DontShowOnScreen lets show() polish and lay out the widget without a visible window. A
    // height of zero or less falls back to the size hint's height.
    w.setAttribute(Qt::WA_DontShowOnScreen);
    w.show();
    w.resize(width, height > 0 ? height : w.sizeHint().height());
    // Pending layout events are processed here, so child geometry is final before it is read or
    // rendered.
    QApplication::processEvents();
    QImage image(w.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // Only DrawChildren is passed, not DrawWindowBackground. Areas the widget does not paint
    // therefore stay transparent, and the alpha-based checks rely on that.
    w.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Two colours count as matching when every channel, alpha included, differs by no more than the
// tolerance.
bool near(const QColor& a, const QColor& b, int tolerance = 3) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

} // namespace

namespace {

class Design : public ::testing::Test {
protected:
    void SetUp() override { ensureApp(); }
};

} // namespace

// Every role from 0 up to surfaceOpaque is visited, and only those of the neutral kind are
// checked. Each should be pure white in dark and pure black in light, at the opacity its spec
// gives for that appearance.
TEST_F(Design, RolesResolveToInkAtTheirOpacityPerAppearance) {
    const QColor accent(10, 120, 250);
    for (int r = 0; r <= static_cast<int>(DSColor::surfaceOpaque); ++r) {
        const auto role = static_cast<DSColor>(r);
        const auto spec = DSColorSpec::of(role);
        if (spec.kind != DSColorSpec::Kind::neutral) continue;
        for (bool dark : {true, false}) {
            const QColor c = DSColorResolver::color(role, paletteOf(dark));
            // The alpha byte is masked off, so only the RGB ink is compared.
            EXPECT_EQ(c.rgb() & 0xffffff, dark ? 0xffffffu : 0u) << r;
            EXPECT_NEAR(c.alphaF(), spec.opacity(dark), 1e-4) << r << " dark " << dark;
        }
    }
    // a light value that differs from the mirror of the dark one
    EXPECT_NEAR(DSColorResolver::color(DSColor::dataPrimary, false, accent).alphaF(), 0.607, 1e-4);
    // Light is expected at 0.607 and dark at 0.55, so the light opacity is not simply derived from
    // the dark one.
    EXPECT_NEAR(DSColorResolver::color(DSColor::dataPrimary, true, accent).alphaF(), 0.55, 1e-4);
    // the accent is the palette's highlight where it reads as text there
    QPalette custom = paletteOf(true);
    custom.setColor(QPalette::Highlight, accent);
    const QColor readable = DSColorResolver::color(DSColor::accent, custom);
    // On a dark palette the highlight is either kept as it is or made lighter. It is never
    // darkened.
    EXPECT_TRUE(readable == accent || readable.lightnessF() > accent.lightnessF()) << "lightened on dark, if at all";
    EXPECT_NEAR(DSColorResolver::tint(accent).alphaF(), 0.16, 1e-4);

    // a column fades to 0.62 of its colour's own opacity at the bottom
    const QColor data = DSColorResolver::color(DSChart::appsFill, paletteOf(true));
    // The column's gradient spans the given rectangle and is expected to have exactly two stops.
    const auto stops = DSColorResolver::columnFill(data, QRectF(0, 10, 8, 40)).stops();
    ASSERT_EQ(stops.size(), 2);
    EXPECT_EQ(stops.front().second, data);
    // The bottom stop's opacity is 0.55 × 0.62 ≈ 0.341. It keeps the white ink, and the top stop
    // is the colour unchanged.
    EXPECT_NEAR(stops.back().second.alphaF(), 0.55 * 0.62, 1e-3);
    EXPECT_EQ(stops.back().second.rgb() & 0xffffff, 0xffffffu);
}

// The footnote style's line box is 13 px, so a single line is 13 tall at any width that fits it.
TEST_F(Design, EveryLineTakesItsStylesLineBox) {
    DSLabel footnote("Measured over the last hour", DSText::footnote, DSColor::textTertiary);
    EXPECT_EQ(footnote.sizeHint().height(), 13);
    EXPECT_EQ(footnote.heightForWidth(400), 13);
    // wrapping adds whole line boxes
    footnote.setText("Measured over the last hour while the laptop ran on battery and nothing else was plugged in");
    // At 120 px the long text wraps, giving a height that is a whole multiple of 13 and at least
    // three lines.
    EXPECT_EQ(footnote.heightForWidth(120) % 13, 0);
    EXPECT_GE(footnote.heightForWidth(120), 3 * 13);
    // Capping the label at two lines limits the height to 26, and the last kept line ends in an
    // ellipsis character.
    footnote.setMaximumLines(2);
    EXPECT_EQ(footnote.heightForWidth(120), 2 * 13);
    EXPECT_TRUE(footnote.lines(120).back().endsWith(QChar(0x2026)));

    for (const auto& style : {DSText::title2, DSText::body, DSText::callout, DSText::windowRow, DSText::metricLarge}) {
        DSLabel label("Ag 12", style, DSColor::textPrimary);
        // The height of a single line is the style's lineHeight truncated to an int.
        EXPECT_EQ(label.sizeHint().height(), static_cast<int>(style.lineHeight)) << style.size;
    }
    // a line box smaller than the font keeps the font's own height
    const DSTextStyle tight{20, DSFontWeight::regular, 0, 10, false};
    // When the style's line height is below the font's natural height, lineBox returns the natural
    // height instead.
    EXPECT_GT(DSTypography::lineBox(tight), 10);
    EXPECT_DOUBLE_EQ(DSTypography::lineBox(tight), DSTypography::naturalLineHeight(tight));
    EXPECT_GT(DSTypography::capInset(DSText::body), 0);

    // names from outside are shown as they are, never read as markup
    DSLabel name("<b>Fire&amp;fox</b>", DSText::body, DSColor::textPrimary);
    // The string comes back unchanged as a single line, so tags and entities in it stay literal
    // text.
    EXPECT_EQ(name.lines(400), QStringList{"<b>Fire&amp;fox</b>"});
}

TEST_F(Design, TilesAreEquallyTallWhateverTheirDetail) {
    // The three tiles are stacked with no margins in a host that is 160 wide and 400 tall. Their
    // details range from none, to short, to one long enough to wrap.
    QWidget row;
    auto* layout = new QVBoxLayout(&row);
    layout->setContentsMargins(0, 0, 0, 0);
    std::vector<DSTile*> tiles = {
        new DSTile({.caption = "Average", .value = "8.5", .unit = "W"}),
        new DSTile({.caption = "Share", .value = "42", .unit = "%", .detail = "of the session"}),
        new DSTile({.caption = "Longest", .value = "5", .unit = "h",
                    .detail = "on battery since the last full charge, measured over every session this week"}),
    };
    for (auto* t : tiles) layout->addWidget(t);
    draw(row, 160, 400);
    // Every tile is 69 + 2 × 12 = 93 px tall, however long its detail is.
    for (auto* t : tiles) EXPECT_EQ(t->height(), 69 + 2 * 12);
    // the long detail is cut to two lines inside the tile
    ASSERT_NE(tiles[2]->detailView(), nullptr);
    // The long detail is clamped to two lines at the detail view's own width.
    EXPECT_EQ(tiles[2]->detailView()->lines(tiles[2]->detailView()->width()).size(), 2);
    // the number takes the answer's medium weight, the word unit keeps the style
    EXPECT_EQ(tiles[0]->valueView()->numberStyle().weight, DSFontWeight::medium);
    EXPECT_EQ(DSValue::unitStyle(DSText::tileValue, "W"), DSText::tileValue);
}

TEST_F(Design, ValueUnitsSitBesideTheNumber) {
    const struct {
        const char* unit;
        bool symbol;
    } units[] = {{"%", true}, {"W", false}, {"min", false}, {"\u00b0", true}, {"", false}, {"\u00e9", false}};
    for (const auto& u : units) EXPECT_EQ(DSValue::unitIsSymbol(QString::fromUtf8(u.unit)), u.symbol) << u.unit;

    // The unit style for a symbol depends on the value's style: tileValue gives a medium
    // subheadline, and callout gives footnote.
    EXPECT_EQ(DSValue::unitStyle(DSText::tileValue, "%"), DSText::subheadline.withWeight(DSFontWeight::medium));
    EXPECT_EQ(DSValue::unitStyle(DSText::callout, "%"), DSText::footnote);

    DSValue percent({.number = "42", .unit = "%", .style = DSText::tileValue});
    DSValue watts({.number = "12.5", .unit = "W", .style = DSText::callout, .role = DSValueRole::context});
    const auto width = [](const DSValue& v) {
        return DSTypography::advance(DSTypography::font(v.numberStyle()), v.config().number, true);
    };
    // The unit starts after the number's advance plus a gap. The gap is 1 after "42" in tileValue
    // with "%", and 3 after "12.5" in callout with "W".
    EXPECT_DOUBLE_EQ(percent.unitX(), width(percent) + 1);
    EXPECT_DOUBLE_EQ(watts.unitX(), width(watts) + 3);
    // A value in the context role keeps the regular weight.
    EXPECT_EQ(watts.numberStyle().weight, DSFontWeight::regular);

    // a tint colours the number only
    DSValue tinted({.number = "88", .unit = "W", .style = DSText::metricLarge, .tint = DSColor::gain});
    tinted.setPalette(paletteOf(true));
    auto image = draw(tinted, tinted.sizeHint().width(), tinted.sizeHint().height());
    const QColor gain = DSColorResolver::color(DSColor::gain, tinted.palette());
    bool numberGain = false, unitGain = false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Only nearly opaque pixels within 6 of the gain colour are counted. Each one is
            // assigned to the number or the unit by its x relative to unitX.
            if (c.alpha() < 250 || !near(c, gain, 6)) continue;
            (x < tinted.unitX() ? numberGain : unitGain) = true;
        }
    EXPECT_TRUE(numberGain);
    EXPECT_FALSE(unitGain);
}

TEST_F(Design, SplitBarStaysInsideItsTrack) {
    // The shares are 0.5, 0.25 and 0.25, drawn across a bar 200 px wide and 6 px tall.
    DSSplitBar bar{.segments = {{"apps", 0.5, Tone::accent}, {"base", 0.25, Tone::gain}, {"rest", 0.25, Tone::attention}}};
    DSSplitBarView view(bar);
    view.setPalette(paletteOf(true));
    const auto image = draw(view, 200, 6);
    ASSERT_EQ(image.width(), 200);
    auto* accessible = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(accessible, nullptr);
    // The bar is reported as invisible to accessibility.
    EXPECT_TRUE(accessible->state().invisible);
    const QPalette& p = view.palette();
    const auto colour = [&](Tone t) { return DSColorResolver::color(DSProgressCapsule::color(t), p); };
    const QColor track = DSColorResolver::color(DSColor::fillTrack, p);
    // The accent segment covers up to about x 95, and the gain segment runs from about 105 to 146.
    // At x 99 and x 150 the track colour shows, so the segments are separated by gaps rather than
    // touching. The attention segment still reaches x 196, near the end.
    const struct {
        int x;
        QColor expected;
    } probes[] = {{10, colour(Tone::accent)},    {95, colour(Tone::accent)},   {99, track},
                  {105, colour(Tone::gain)},     {146, colour(Tone::gain)},    {150, track},
                  {155, colour(Tone::attention)}, {196, colour(Tone::attention)}};
    // Every probe is taken at y 3, the middle row of the 6 px bar.
    for (const auto& probe : probes)
        EXPECT_TRUE(near(image.pixelColor(probe.x, 3), probe.expected, 4))
            << probe.x << " " << image.pixelColor(probe.x, 3).name(QColor::HexArgb).toStdString();
}

TEST_F(Design, CapsuleAboveTheWholeDrawsFullAndSaysAHundredPercent) {
    // Progress above 1 is expected to read 100% and fill to the end. 0.456 reads 45%, and NaN and
    // negative values read 0%.
    const struct {
        double progress;
        const char* value;
        bool endFilled;
    } cases[] = {{1.7, "100%", true}, {0.456, "45%", false}, {std::nan(""), "0%", false}, {-0.2, "0%", false}};
    for (const auto& c : cases) {
        DSProgressCapsuleView view({.progress = c.progress, .tone = Tone::gain});
        view.setPalette(paletteOf(false));
        const auto image = draw(view, 200, 4);
        auto* accessible = QAccessible::queryAccessibleInterface(&view);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->text(QAccessible::Value).toStdString(), c.value) << c.progress;
        const QColor gain = DSColorResolver::color(DSColor::gain, view.palette());
        // Pixel x 196 on a 200 px capsule should be filled only in the 100% case.
        EXPECT_EQ(near(image.pixelColor(196, 2), gain, 4), c.endFilled) << c.progress;
        // Pixel x 4 should be filled whenever progress exceeds 0.02, which means 0.456 and 1.7 but
        // not NaN or -0.2.
        EXPECT_EQ(near(image.pixelColor(4, 2), gain, 4), c.progress > 0.02) << c.progress;
    }
}

TEST_F(Design, DisabledSegmentIsDrawnAtReducedOpacityAndTakesNoClick) {
    using O = DSInlineSegmented::Option;
    // The chip's own opacity under the tray's faint fill.
    const auto chipAlpha = [](const QVariant& selection, int index) {
        // The second option is constructed disabled. The capsule samples the chip 3 px inside its
        // left edge and the bare tray at x 1.
        DSInlineSegmented control({O{1, "By role"}, O{2, "By process", false}}, selection,
                                  DSInlineSegmented::Size::inline_);
        control.setPalette(paletteOf(false));
        const auto image = draw(control, control.sizeHint().width(), control.sizeHint().height());
        const QRectF r = control.segmentRects()[static_cast<std::size_t>(index)];
        const double result = image.pixelColor(static_cast<int>(r.x()) + 3, static_cast<int>(r.center().y())).alphaF();
        const double tray = image.pixelColor(1, control.height() / 2).alphaF();
        // The chip's own alpha is recovered from a result composited over the tray: a = t + c(1 −
        // t), so c = (a − t)/(1 − t). For example, with a tray of 0.05 and a measured 0.202, c =
        // 0.152/0.95 = 0.16.
        return (result - tray) / (1 - tray);
    };
    // The first call measures the selected enabled chip. The second selects the disabled option
    // itself and measures its chip.
    const double enabled = chipAlpha(1, 0);
    const double disabled = chipAlpha(2, 1);
    EXPECT_NEAR(enabled, 0.16, 0.01);
    // The disabled chip is drawn at about 0.45 of the enabled chip's opacity.
    EXPECT_NEAR(disabled / enabled, 0.45, 0.04);

    // The initial selection, 5, is not among the options. The default size is used.
    DSInlineSegmented control({O{1, "One"}, O{2, "Two", false}, O{3, "Three"}}, 5);
    draw(control, control.sizeHint().width());
    QVariant reported;
    QObject::connect(&control, &DSInlineSegmented::selectionChanged, [&](const QVariant& v) { reported = v; });
    const auto click = [&](int index) {
        const QPointF p = control.segmentRects()[static_cast<std::size_t>(index)].center();
        QMouseEvent press(QEvent::MouseButtonPress, p, control.mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, {});
        QMouseEvent release(QEvent::MouseButtonRelease, p, control.mapToGlobal(p), Qt::LeftButton, Qt::NoButton, {});
        QApplication::sendEvent(&control, &press);
        QApplication::sendEvent(&control, &release);
    };
    // A press and release on the disabled segment leaves the selection at 5 and emits nothing.
    click(1);
    EXPECT_EQ(control.selection(), QVariant(5));
    EXPECT_FALSE(reported.isValid());
    // Clicking the enabled third segment selects it and reports 3.
    click(2);
    EXPECT_EQ(control.selection(), QVariant(3));
    EXPECT_EQ(reported, QVariant(3));
    // segment padding by size
    EXPECT_EQ(DSInlineSegmented::horizontalPadding(DSInlineSegmented::Size::tabs), 11);
    // The tabs size pads each segment by 11 horizontally and sets its labels in subheadline.
    EXPECT_EQ(DSInlineSegmented::style(DSInlineSegmented::Size::tabs), DSText::subheadline);
}

TEST_F(Design, LinksSayWhatTheyDo) {
    // The link is collapsed with a count of 12, so its text shows the count followed by a single
    // right-pointing angle.
    DSExpandLink expand(12, false);
    EXPECT_EQ(expand.text(), QString::fromUtf8("Show all (12) \u203a"));
    bool flag = false;
    QObject::connect(&expand, &DSExpandLink::expandedChanged, [&](bool v) { flag = v; });
    // A click expands it, emits expandedChanged(true) and switches the text to "Show fewer".
    expand.click();
    EXPECT_TRUE(flag);
    EXPECT_TRUE(expand.isExpanded());
    EXPECT_EQ(expand.text(), QStringLiteral("Show fewer"));

    DSBackLink back("History");
    int clicks = 0;
    QObject::connect(&back, &QAbstractButton::clicked, [&] { ++clicks; });
    back.click();
    EXPECT_EQ(clicks, 1);
    // The visible text is prefixed with a single left-pointing angle, while the accessible name is
    // the bare title.
    EXPECT_EQ(back.text(), QString::fromUtf8("\u2039 History"));
    EXPECT_EQ(back.accessibleName(), QStringLiteral("History"));
}

TEST_F(Design, SectionsRowsAndGroupsKeepTheirSpacing) {
    // finding section: content 7 below the caption, 11 below a denominator
    {
        QWidget host;
        auto* layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* bare = new QWidget;
        bare->setFixedHeight(10);
        auto* measured = new QWidget;
        measured->setFixedHeight(10);
        // Section a has neither a value nor a denominator. Section b has both, and that adds the
        // extra gap below the denominator.
        auto* a = new DSFindingSection("Wear", std::nullopt, std::nullopt, bare);
        auto* b = new DSFindingSection("Wear", QString("Holds 91%"), QString("of 52.4 Wh"), measured);
        layout->addWidget(a);
        layout->addWidget(b);
        draw(host, 300, 400);
        // The content sits 20 below the section top: the caption's 13 px line box plus a 7 px gap.
        EXPECT_EQ(bare->y(), 13 + 7);
        auto labels = b->findChildren<DSLabel*>();
        // Section b is expected to hold three labels, and the last one returned by findChildren is
        // taken as the denominator.
        ASSERT_EQ(labels.size(), 3);
        const QWidget* denominator = labels.back();
        // The content is 11 below the bottom of the denominator.
        EXPECT_EQ(measured->y() - (denominator->y() + denominator->height()), 11);
    }
    // setting rows: plain touches the edges, toned rows are inset 12
    for (auto [tone, inset] : {std::pair{DSSettingRow::Tone::plain, 0}, {DSSettingRow::Tone::raised, 12},
                               {DSSettingRow::Tone::attention, 12}}) {
        // The group has no title, so its first row starts at the top.
        DSSettingsGroup group(std::nullopt);
        auto* control = new QCheckBox;
        auto* row = new DSSettingRow("Launch at login", QString("Starts with the session"), control, tone);
        group.addRow(row);
        draw(group, 300);
        EXPECT_EQ(row->y(), 0);
        const auto* title = row->findChildren<DSLabel*>().front();
        EXPECT_EQ(title->x(), inset);
        // The title sits 9 below the top of the row for every tone.
        EXPECT_EQ(title->y(), 9);
        // The control's right edge is inset from the row's right edge by the same amount as the
        // title's left inset.
        EXPECT_EQ(row->width() - (control->x() + control->width()), inset);
    }
    // a title alone beside a taller control: both centred on one line
    {
        DSSettingsGroup group(std::nullopt);
        auto* toggle = new DSSwitch(true);
        auto* row = new DSSettingRow("Launch at login", std::nullopt, toggle);
        group.addRow(row);
        draw(group, 300);
        const auto* title = row->findChildren<DSLabel*>().front();
        // The toggle must be taller than the title, or the centring check would prove nothing.
        ASSERT_GT(toggle->height(), title->height());
        EXPECT_NEAR(title->geometry().center().y(), toggle->geometry().center().y(), 1);
    }
    // a disabled row's control takes no input
    {
        auto* toggle = new QCheckBox;
        // The final false argument builds the row disabled.
        DSSettingRow row("Share statistics", std::nullopt, toggle, DSSettingRow::Tone::raised, false);
        draw(row, 300);
        EXPECT_FALSE(toggle->isEnabled());
        // Clicking a disabled checkbox leaves it unchecked.
        toggle->click();
        EXPECT_FALSE(toggle->isChecked());
        // Its title steps down to an ink that still reads; the control dims.
        EXPECT_EQ(row.titleLabel()->tone(), DSColor::textTertiary);
        // The dimming effect goes on the control alone. The row itself stays unaffected, which
        // keeps its title at full strength.
        EXPECT_NE(toggle->graphicsEffect(), nullptr);
        EXPECT_EQ(row.graphicsEffect(), nullptr);
        // Re-enabling the row restores the primary title tone and removes the effect.
        row.setRowEnabled(true);
        EXPECT_EQ(row.titleLabel()->tone(), DSColor::textPrimary);
        EXPECT_EQ(toggle->graphicsEffect(), nullptr);
    }
    // a titled group: the rows 2 + 4 below its caption
    {
        DSSettingsGroup group(QString("General"));
        auto* row = new DSSettingRow("Launch at login", std::nullopt, new QCheckBox);
        group.addRow(row);
        draw(group, 300);
        // The first row sits 13 + 2 + 4 = 19 below the top: the caption's line box, then the two
        // gaps.
        EXPECT_EQ(row->y(), 13 + 2 + 4);
    }
}

TEST_F(Design, SwitchingAppearanceRepaintsWithTheOtherRoleValues) {
    // A light application palette is set first, so the appearance starts out light with no
    // preference.
    QApplication::setPalette(paletteOf(false));
    DSAppearance appearance;
    ASSERT_FALSE(appearance.isDark());

    // A bare track: fillTrack alone, white or black ink by appearance.
    DSProgressCapsuleView view({.progress = 0});
    int paints = 0;
    // The filter counts paint events on the view and returns false, so the view still paints.
    struct Counter : QObject {
        int* n;
        explicit Counter(int* count) : n(count) {}
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++*n;
            return false;
        }
    } counter(&paints);
    view.installEventFilter(&counter);
    // Shown for real, so a change has to come through the platform's repaint.
    view.resize(100, 4);
    view.show();
    pump();
    // The sample is taken at x 50, y 2, the centre of the 100 × 4 capsule. At progress 0 only the
    // track shows there.
    const auto ink = [&] {
        QImage image(view.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image.pixelColor(50, 2);
    };
    const QColor before = ink();
    // The dark-flag overload with a default accent gives the light fillTrack colour for
    // comparison.
    EXPECT_TRUE(near(before, DSColorResolver::color(DSColor::fillTrack, false, {}), 4));

    std::vector<bool> signalled;
    QObject::connect(&appearance, &DSAppearance::darkChanged, [&](bool d) { signalled.push_back(d); });
    const int paintsBefore = paints;
    // A preferred dark appearance overrides the light platform palette.
    appearance.setPreferredDark(true);
    EXPECT_TRUE(appearance.isDark());
    pump();
    // More paint events than before show that the change reached the view through a repaint.
    EXPECT_GT(paints, paintsBefore);
    EXPECT_TRUE(near(ink(), DSColorResolver::color(DSColor::fillTrack, true, {}), 4));

    // no preference again: the platform's palette decides
    appearance.setPreferredDark(std::nullopt);
    // With the preference cleared, the light platform palette decides again.
    pump();
    EXPECT_FALSE(appearance.isDark());
    EXPECT_TRUE(near(ink(), before, 4));
    // darkChanged fired once per actual change: true when going dark, then false when coming back
    // to light.
    EXPECT_EQ(signalled, (std::vector<bool>{true, false}));

    // a dark platform palette is followed while nothing is preferred
    QApplication::setPalette(paletteOf(true));
    // With no preference set, switching the platform palette to dark turns the appearance dark.
    pump();
    EXPECT_TRUE(appearance.isDark());
    // A preference for light overrides the dark platform palette.
    appearance.setPreferredDark(false);
    pump();
    EXPECT_FALSE(DSColorResolver::isDark(view.palette()));
    // The light application palette is restored, so tests that run later start from light.
    QApplication::setPalette(paletteOf(false));
}
