/*
 * Draws a number with an optional unit on one baseline and animates changes of the number.
 * setNumber keeps the old text in previous_, resets roll_ to 0 and restarts the animation, whose
 * value is copied into roll_ on each step. paintEvent reads roll_ to either crossfade the whole
 * number when its length changed, or slide each changed character vertically when it did not. The
 * unit is drawn at unitX, after the number's tabular width plus the spacing. sizeHint adds the
 * same widths, so the drawn content matches the hinted size.
 */
#include "desktop/design/DSValue.h"

#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

#include "desktop/design/DSAnimation.h"
#include "desktop/design/DSColorResolver.h"
#include "desktop/design/DSTypography.h"

namespace vantorel {

DSValue::DSValue(Config config, QWidget* parent) : QWidget(parent), config_(std::move(config)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    animation_ = DSAnimation::make(DSMotion::content, this);
    // Each step stores the animation's value in roll_ and repaints; paintEvent treats any value
    // below 1 as a change still in progress. roll_ starts at 1, so nothing animates before the
    // first setNumber.
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        roll_ = v.toDouble();
        update();
    });
    updateAccessible();
}

bool DSValue::unitIsSymbol(const QString& unit) {
    const auto codepoints = unit.toUcs4();
    // Counts code points, not UTF-16 units, so a single symbol outside the basic plane still
    // counts as one character.
    if (codepoints.size() != 1) return false;
    return !QChar::isLetter(codepoints[0]);
}

DSTextStyle DSValue::unitStyle(const DSTextStyle& under, const QString& unit) {
    if (!unitIsSymbol(unit)) return under;
    // A symbol unit is drawn smaller than the number: subheadline at medium weight under styles of
    // 15 points or more, footnote under smaller ones. Word units keep the configured style,
    // without the role's number weight.
    return under.size >= 15 ? DSText::subheadline.withWeight(DSFontWeight::medium) : DSText::footnote;
}

DSTextStyle DSValue::numberStyle() const { return config_.style.withWeight(DSValueRoles::numberWeight(config_.role)); }

// A symbol sits 1 point after the number, a word 3.
double DSValue::spacing() const { return config_.unit && unitIsSymbol(*config_.unit) ? 1 : 3; }

double DSValue::unitX() const {
    const auto style = numberStyle();
    return DSTypography::advance(DSTypography::font(style), config_.number, true) + spacing();
}

void DSValue::setNumber(const QString& number, bool countsDown) {
    config_.countsDown = countsDown;
    // countsDown is stored before the equality check, so repeating the same number still sets the
    // direction for the next change.
    if (number == config_.number) return;
    previous_ = config_.number;
    config_.number = number;
    updateGeometry();
    updateAccessible();
    // Stopping and resetting roll_ before restarting makes a change during a running roll start
    // over from the number last set, not from what was partly drawn.
    animation_->stop();
    roll_ = 0;
    animation_->start();
}

void DSValue::setUnit(std::optional<QString> unit) {
    if (unit == config_.unit) return;
    config_.unit = std::move(unit);
    updateGeometry();
    updateAccessible();
    update();
}

void DSValue::updateAccessible() {
    setAccessibleName(config_.unit ? config_.number + QChar(' ') + *config_.unit : config_.number);
}

QSize DSValue::sizeHint() const {
    double width = DSTypography::advance(DSTypography::font(numberStyle()), config_.number, true);
    if (config_.unit) {
        const auto us = unitStyle(config_.style, *config_.unit);
        width += spacing() + DSTypography::advance(DSTypography::font(us), *config_.unit, us.isTabular);
    }
    return QSize(static_cast<int>(std::ceil(width)),
                 static_cast<int>(std::ceil(DSTypography::lineBox(config_.style))));
}

void DSValue::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const auto style = numberStyle();
    const QFont font = DSTypography::font(style);
    // The baseline comes from the configured style's line box, the same height sizeHint reports,
    // not from the weighted number font.
    const double baseline = DSTypography::baselineOffset(config_.style);
    const QColor numberColour =
        DSColorResolver::color(config_.tint.value_or(DSValueRoles::numberTone(config_.role)), palette());
    painter.setPen(numberColour);

    // Once roll_ reaches 1, or when old and new differ in length, the number is drawn whole; only
    // changes of the same length roll per character. For example, 9 → 10 crossfades, while 19 → 20
    // rolls both digits.
    if (roll_ >= 1 || previous_.size() != config_.number.size()) {
        // A number of another length crossfades as a whole.
        if (roll_ < 1 && !previous_.isEmpty()) {
            painter.setOpacity(1 - roll_);
            DSTypography::drawLine(painter, QPointF(0, baseline), font, previous_, true);
            painter.setOpacity(roll_);
        }
        DSTypography::drawLine(painter, QPointF(0, baseline), font, config_.number, true);
        painter.setOpacity(1);
    } else {
        // Same length: the characters that changed roll in place.
        const double box = DSTypography::lineBox(config_.style);
        // Counting up, old characters leave upward and new ones rise from below; counting down
        // reverses both.
        const double direction = config_.countsDown ? -1 : 1;
        painter.save();
        painter.setClipRect(rect());
        double x = 0;
        for (int i = 0; i < config_.number.size(); ++i) {
            const QString now(config_.number[i]);
            // Advancing by each character's tabular width keeps every digit column steady while
            // its neighbours roll.
            const double w = DSTypography::advance(font, now, true);
            if (previous_[i] == config_.number[i]) {
                DSTypography::drawLine(painter, QPointF(x, baseline), font, now, true);
            } else {
                // With a 20-point line box at roll_ 0.25 counting up, the old character sits 5
                // above the baseline at 75% opacity and the new one 15 below it at 25%.
                const double shift = box * direction;
                painter.setOpacity(1 - roll_);
                DSTypography::drawLine(painter, QPointF(x, baseline - shift * roll_), font, QString(previous_[i]),
                                       true);
                painter.setOpacity(roll_);
                DSTypography::drawLine(painter, QPointF(x, baseline + shift * (1 - roll_)), font, now, true);
                painter.setOpacity(1);
            }
            x += w;
        }
        painter.restore();
    }

    // The unit never animates. It is placed after the new number's width and coloured by the
    // role's unit tone, never by tint, so a length change moves it at once.
    if (config_.unit) {
        const auto us = unitStyle(config_.style, *config_.unit);
        painter.setPen(DSColorResolver::color(DSValueRoles::unitTone(config_.role), palette()));
        DSTypography::drawLine(painter, QPointF(unitX(), baseline), DSTypography::font(us), *config_.unit,
                               us.isTabular);
    }
}

} // namespace vantorel
