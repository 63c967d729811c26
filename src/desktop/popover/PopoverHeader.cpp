/*
 * Draws the popover's header: a large hero figure with a gear menu at its right, an optional
 * one-line statement below it and an optional one-line facts row. setModel() returns early on an
 * equal model and otherwise calls rebuild(), which keeps or replaces the hero, updates both
 * labels, fades the facts row in or out and lays everything out again. sizeHint(), place() and
 * paintEvent() all use the same padding constants, so the height they report matches where the
 * children end up. The hero's tail is not a widget: shownTail() picks the first alternative that
 * fits the room left on the hero row, and paintEvent() draws it by hand.
 */
#include "desktop/platform/QtText.h"
#include "desktop/popover/PopoverHeader.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>
#include <QPainter>

#include <cmath>

#include "core/design/DSText.h"
#include "core/design/FirstFit.h"
#include "desktop/design/DSAnimation.h"
#include "desktop/design/DSColorResolver.h"
#include "desktop/design/DSLabel.h"
#include "desktop/design/DSTypography.h"
#include "desktop/design/DSValue.h"
#include "desktop/design/FontTextWidth.h"
#include "desktop/popover/ScreenFade.h"

namespace vantorel {

namespace {
// Padding around the content, in logical pixels.
constexpr int padLeading = 16, padTrailing = 12, padTop = 9, padBottom = 11;
constexpr int heroTop = 2;       // the hero row's own top padding
constexpr int rowSpacing = 6;    // between the hero, its tail and the gear
constexpr int minSpacer = 6;     // at least this before the gear
constexpr int statementGap = 4;
constexpr int factsGap = 2;

DSColor roleColour(DSValueRole role) {
    switch (role) {
    case DSValueRole::answer: return DSColor::textPrimary;
    case DSValueRole::context: return DSColor::textSecondary;
    case DSValueRole::muted: return DSColor::textTertiary;
    }
    // Reached only for a role value outside the three listed.
    return DSColor::textPrimary;
}

double tailWidth(const std::vector<PopoverHeaderModel::Part>& parts) {
    const QFont font = DSTypography::font(DSText::subheadline);
    double w = 0;
    for (const auto& part : parts) w += DSTypography::advance(font, q(part.text), false);
    // Rounded up, so a tail is compared with the available room by its full pixel width.
    return std::ceil(w);
}

// Where the gear's own baseline lies below its top: by the hero's capitals,
// not by the gear's glyph.
int gearBaseline() {
    const QFontMetricsF m(DSTypography::font(DSText::metricLarge));
    return static_cast<int>(std::lround(DSTypography::capInset(DSText::metricLarge) + m.capHeight())) - 1;
}
} // namespace

PopoverHeader::PopoverHeader(PopoverHeaderModel model, GearMenu::Actions gear, QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
    // The header's height comes from sizeHint() alone and is never stretched by a layout.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    gear_ = new GearMenu(std::move(gear), this);
    statement_ = new DSLabel(QString(), DSText::subheadline, DSColor::textSecondary, this);
    statement_->setMaximumLines(1);
    facts_ = new DSLabel(QString(), DSText::footnote, DSColor::textTertiary, this);
    facts_->setMaximumLines(1);
    // At this point hero_ is still null, so rebuild() creates the hero widget.
    rebuild();
}

PopoverHeader::~PopoverHeader() = default;

void PopoverHeader::setModel(PopoverHeaderModel model) {
    // An equal model does nothing, so the hero's number does not roll again and no facts
    // transition restarts.
    if (model == model_) return;
    model_ = std::move(model);
    rebuild();
}

void PopoverHeader::rebuild() {
    // A placeholder hero ("—") has no unit and stands back in the tertiary colour.
    const auto unit = model_.heroIsPlaceholder || !model_.heroUnit ? std::nullopt : std::optional(q(*model_.heroUnit));
    const auto tint = model_.heroIsPlaceholder ? std::optional(DSColor::textTertiary) : std::nullopt;
    // A change of tint (placeholder to real figure or back) replaces the widget; an equal tint
    // keeps it so the number can animate.
    if (hero_ && hero_->config().tint == tint) {
        // The same figure kind: the number rolls to its new value.
        hero_->setNumber(q(model_.hero), model_.heroCountsDown);
        hero_->setUnit(unit);
    } else {
        // Deleting null is a no-op the first time.
        delete hero_;
        hero_ = new DSValue({.number = q(model_.hero),
                             .unit = unit,
                             .style = DSText::metricLarge,
                             .role = DSValueRole::answer,
                             .countsDown = model_.heroCountsDown,
                             .tint = tint},
                            this);
        // A child created after its parent has been shown stays hidden until show() is called.
        hero_->show();
    }
    statement_->setVisible(model_.statement.has_value());
    if (model_.statement) {
        statement_->setText(q(*model_.statement));
        statement_->setTone(model_.statementNeedsAttention ? DSColor::attention : DSColor::textSecondary);
    }
    // factsLine gets the facts width and a font-based measurer; no line means no facts row.
    const auto line = model_.factsLine(factsWidth, FontTextWidth());
    const bool hadFacts = hasFacts_;
    const QRect factsWere = facts_->geometry();
    // The old row's picture and position are taken before it is hidden, because only a visible row
    // can be grabbed and faded out.
    const QPixmap leaving = hadFacts && !line && isVisible() ? facts_->grab() : QPixmap();
    hasFacts_ = line.has_value();
    facts_->setVisible(hasFacts_);
    if (line) facts_->setText(q(*line));
    // The facts row comes and goes with an opacity transition.
    if (isVisible() && hasFacts_ && !hadFacts) {
        // The effect is parented to the label, starts fully transparent and is raised by the
        // animation.
        auto* effect = new QGraphicsOpacityEffect(facts_);
        effect->setOpacity(0);
        facts_->setGraphicsEffect(effect);
        auto* motion = DSAnimation::make(DSMotion::content, effect);
        connect(motion, &QVariantAnimation::valueChanged, effect,
                [effect](const QVariant& v) { effect->setOpacity(v.toDouble()); });
        // Removing the effect at the end lets the label draw normally again.
        connect(motion, &QVariantAnimation::finished, facts_, [label = facts_] { label->setGraphicsEffect(nullptr); });
        motion->start(QAbstractAnimation::DeleteWhenStopped);
    } else if (!leaving.isNull()) {
        // The snapshot is faded out where the row stood, while the real label is already hidden.
        ScreenFade::start(this, factsWere.topLeft(), leaving, DSMotion::content);
    }
    // The height may have changed with the statement or facts row, so the parent layout is told to
    // ask again.
    updateGeometry();
    place();
    update();
}

int PopoverHeader::heroRowHeight() const {
    // Whichever is taller, the hero or the gear, sets the row; place() uses the same maximum, so
    // the two agree.
    return heroTop + std::max(hero_->sizeHint().height(), GearMenu::side);
}

QSize PopoverHeader::sizeHint() const {
    int h = padTop + heroRowHeight();
    if (model_.statement) h += statementGap + statement_->sizeHint().height();
    if (hasFacts_) h += factsGap + facts_->sizeHint().height();
    // The width is a fixed hint. Each row that is present adds its gap and its label's height,
    // then the bottom padding is added.
    return {320, h + padBottom};
}

std::optional<std::size_t> PopoverHeader::shownTail() const {
    // Of the alternatives, the first that fits between the hero and the gear.
    std::vector<double> widths;
    for (const auto& tail : model_.heroTails) widths.push_back(tailWidth(tail));
    const int inner = width() - padLeading - padTrailing;
    // For example, a 320-wide header has an inner width of 292, and a 120-wide hero then leaves
    // 292 − 120 − 18 − GearMenu::side for the tail.
    const double room = inner - hero_->sizeHint().width() - rowSpacing - minSpacer - rowSpacing - GearMenu::side;
    // When no alternative fits, no tail is shown.
    return firstFit(widths, room);
}

QString PopoverHeader::tailText() const {
    const auto shown = shownTail();
    if (!shown) return {};
    QString text;
    for (const auto& part : model_.heroTails[*shown]) text += q(part.text);
    return text;
}

// A hidden label is reported as absent, not handed out.
const DSLabel* PopoverHeader::statement() const { return model_.statement ? statement_ : nullptr; }
const DSLabel* PopoverHeader::facts() const { return hasFacts_ ? facts_ : nullptr; }

void PopoverHeader::place() {
    const int inner = width() - padLeading - padTrailing;
    const QSize heroSize = hero_->sizeHint();
    const int top = padTop + heroTop;
    hero_->setGeometry(padLeading, top, heroSize.width(), heroSize.height());
    // The hero's baseline is its top plus the metric style's baseline offset, rounded to a whole
    // pixel.
    const int heroBaseline = top + static_cast<int>(std::lround(DSTypography::baselineOffset(DSText::metricLarge)));
    // The gear sits flush right, and its top is chosen so that its baseline lands on the hero's.
    gear_->move(padLeading + inner - GearMenu::side, heroBaseline - gearBaseline());

    int y = top + std::max(heroSize.height(), GearMenu::side);
    if (model_.statement) {
        y += statementGap;
        statement_->setGeometry(padLeading, y, inner, statement_->sizeHint().height());
        // The statement's set height is used here, so the facts row starts right below it.
        y += statement_->height();
    }
    if (hasFacts_) {
        y += factsGap;
        facts_->setGeometry(padLeading, y, inner, facts_->sizeHint().height());
    }
}

void PopoverHeader::resizeEvent(QResizeEvent*) { place(); }

void PopoverHeader::changeEvent(QEvent* event) {
    // The tail is painted with palette colours and a font, so either change needs a repaint.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) update();
    QWidget::changeEvent(event);
}

void PopoverHeader::paintEvent(QPaintEvent*) {
    const auto shown = shownTail();
    // When no tail fits, there is nothing to paint.
    if (!shown) return;
    // The tail is drawn at its ideal width, never wrapped or cut, each part
    // in its role's colour, on the hero's baseline.
    QPainter p(this);
    const QFont font = DSTypography::font(DSText::subheadline);
    // geometry().right() is the hero's last column, so +1 starts just past it before the spacing.
    double x = hero_->geometry().right() + 1 + rowSpacing;
    const double baseline =
        hero_->geometry().top() + DSTypography::baselineOffset(DSText::metricLarge);
    for (const auto& part : model_.heroTails[*shown]) {
        p.setPen(DSColorResolver::color(roleColour(part.role), palette()));
        const QString text = q(part.text);
        DSTypography::drawLine(p, QPointF(x, baseline), font, text, false);
        // Each part starts where the previous one's advance ends, so the parts read as one line.
        x += DSTypography::advance(font, text, false);
    }
}

} // namespace vantorel
