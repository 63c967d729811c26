/*
 * Builds one list row from a DSAppRow: an icon, a title with an optional subtitle, an optional
 * note, and then either an action title or up to two stacked values. When the row has an action, a
 * mouse click, Space or Return, and the accessibility press action all go through trigger().
 * paintEvent draws the trailing chevron and the focus ring. The chevron's ink moves between two
 * text colours as hoverLevel_, driven by animation_, runs from 0 to 1. A factory, installed once
 * for the process, gives rows that lead somewhere a button interface for assistive tools.
 */
#include "desktop/design/DSAppRowView.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>
#include <mutex>

#include "core/design/DSText.h"
#include "desktop/design/DSAnimation.h"
#include "desktop/design/DSAppIconView.h"
#include "desktop/design/DSColorResolver.h"
#include "desktop/design/DSFocusRing.h"
#include "desktop/design/DSGlyph.h"
#include "desktop/design/DSLabel.h"
#include "desktop/design/DSValue.h"
#include "desktop/platform/PlainText.h"

namespace vantorel {

namespace {
// Turns a UTF-8 model string into a QString; every text the row shows passes through here.
QString qt(const std::string& text) { return QString::fromStdString(text); }

// Rounds a design measure in points to a whole pixel for Qt layouts; std::lround takes halves away
// from zero, so 10.5 becomes 11.
int points(double value) { return static_cast<int>(std::lround(value)); }

// Corner radius of the focus ring drawn around the whole row.
constexpr double kFocusRadius = 6;

// A row that leads somewhere is a button to assistive tools, pressed like
// one, named by its title and valued by its figures; a row without an action
// keeps the plain widget role.
class RowButton final : public QAccessibleWidget {
public:
    // Reports the Button role; rowFactory creates this only for rows that have an action.
    explicit RowButton(DSAppRowView* row) : QAccessibleWidget(row, QAccessible::Button) {}
    // Only the Value text is built here, from the main value, the secondary value and the note
    // joined by ", "; a value named "12 GB" with a note "Shared" reads "12 GB, Shared". Every
    // other text, including the name set from the title, comes from the base class.
    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Value) return QAccessibleWidget::text(t);
        const auto* row = static_cast<DSAppRowView*>(widget());
        QStringList parts;
        for (const DSValue* v : {row->valueView(), row->secondaryValueView()})
            if (v) parts << v->accessibleName();
        if (row->noteLabel()) parts << row->noteLabel()->text();
        return parts.join(QStringLiteral(", "));
    }
    // Puts the press action ahead of the base widget's own actions.
    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    // A press from assistive tools takes the same trigger() path as a click or a key.
    void doAction(const QString& name) override {
        if (name == pressAction()) static_cast<DSAppRowView*>(widget())->trigger();
        else QAccessibleWidget::doAction(name);
    }
};

// Returns null for any other class so Qt asks its other factories. It also returns null for a row
// without an action, which leaves Qt's default widget interface in place.
QAccessibleInterface* rowFactory(const QString& className, QObject* object) {
    if (className != QLatin1String("vantorel::DSAppRowView")) return nullptr;
    // qobject_cast guards against an object whose class name matches but which is not a row.
    auto* row = qobject_cast<DSAppRowView*>(object);
    return row && row->leads() ? new RowButton(row) : nullptr;
}
} // namespace

// The icon and title are created in the initialiser list, before the layouts that place them.
// Every child lives in content_, so the outer layout only has to carry the insets.
DSAppRowView::DSAppRowView(DSAppRow row, std::function<void()> action, QWidget* parent, AppIconCache* cache)
    : QWidget(parent),
      row_(std::move(row)),
      action_(std::move(action)),
      content_(new QWidget(this)),
      icon_(new DSAppIconView({row_.icon, DSAppRow::iconSize, row_.iconTone}, content_, cache)),
      title_(new DSLabel(qt(row_.title), DSText::callout, row_.titleTone(), content_)),
      animation_(DSAnimation::make(DSMotion::micro, this)) {
    // Before anything could ask for the row's interface and have it cached.
    static std::once_flag once;
    // call_once installs the factory a single time for all rows, however many are built.
    std::call_once(once, [] { QAccessible::installFactory(rowFactory); });
    // Fills the width its list gives it; the height follows the content, with the floor set below.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setAccessibleName(qt(row_.title));
    setMinimumHeight(points(DSAppRow::minHeight));

    // The outer layout holds only content_, so its spacing does not matter and its margins are the
    // row's insets.
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(points(DSAppRow::leadingInset), points(DSAppRow::verticalInset),
                              points(DSAppRow::trailingInset), points(DSAppRow::verticalInset));
    outer->setSpacing(0);
    outer->addWidget(content_);

    auto* line = new QHBoxLayout(content_);
    line->setContentsMargins(0, 0, 0, 0);
    // The gap between the icon, the titles column, the note and the trailing element.
    line->setSpacing(points(DSAppRow::spacing));
    line->addWidget(icon_, 0, Qt::AlignVCenter);

    // A stack of title over subtitle, 1 point apart.
    auto* titles = new QVBoxLayout;
    titles->setSpacing(1);
    titles->setContentsMargins(0, 0, 0, 0);
    // The title stays on one line; the tooltip carries the whole text when it is cut.
    title_->setMaximumLines(1);
    title_->setToolTip(PlainText::toolTip(qt(row_.title)));
    titles->addWidget(title_);
    if (row_.subtitle) {
        subtitle_ = new DSLabel(qt(*row_.subtitle), DSText::footnote, DSColor::textTertiary, content_);
        subtitle_->setMaximumLines(1);
        titles->addWidget(subtitle_);
    }
    // A stretch of 1 lets the titles column take all spare width, which pushes the note and the
    // values to the trailing edge.
    line->addLayout(titles, 1);
    line->setAlignment(titles, Qt::AlignVCenter);

    // Fixes a label at its own single-line width. When the row narrows, the titles give up space,
    // while the note and the action title do not.
    const auto ideal = [](DSLabel* label) {
        label->setMaximumLines(1);
        label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        label->setMinimumWidth(label->sizeHint().width());
    };
    if (row_.note) {
        note_ = new DSLabel(qt(*row_.note), DSText::footnote, row_.noteTone(), content_);
        ideal(note_);
        line->addWidget(note_, 0, Qt::AlignVCenter);
    }
    // The action title and the values shut each other out: when both are set, the action title
    // wins and the values are not built.
    if (row_.actionTitle) {
        actionTitle_ = new DSLabel(qt(*row_.actionTitle), DSText::subheadline.withWeight(DSFontWeight::medium),
                                   DSColor::accent, content_);
        ideal(actionTitle_);
        line->addWidget(actionTitle_, 0, Qt::AlignVCenter);
    } else if (row_.value || row_.secondaryValue) {
        auto* values = new QVBoxLayout;
        values->setSpacing(0);
        values->setContentsMargins(0, 0, 0, 0);
        // Maps an optional unit to an optional QString and keeps an absent unit absent.
        const auto unit = [](const std::optional<std::string>& u) -> std::optional<QString> {
            if (!u) return std::nullopt;
            return qt(*u);
        };
        if (row_.value) {
            // A dimmed row passes no tint, so the value is shown by its role alone.
            value_ = new DSValue({.number = qt(*row_.value),
                                  .unit = unit(row_.unit),
                                  .style = DSText::callout,
                                  .role = row_.valueRole(),
                                  .tint = row_.isDimmed ? std::nullopt : row_.valueTint},
                                 content_);
            values->addWidget(value_, 0, Qt::AlignRight);
        }
        // The secondary value is always a muted footnote without a tint.
        if (row_.secondaryValue) {
            secondary_ = new DSValue({.number = qt(*row_.secondaryValue),
                                      .unit = unit(row_.secondaryUnit),
                                      .style = DSText::footnote,
                                      .role = DSValueRole::muted},
                                     content_);
            values->addWidget(secondary_, 0, Qt::AlignRight);
        }
        line->addLayout(values);
        line->setAlignment(values, Qt::AlignVCenter);
    }

    if (row_.isDimmed) {
        // Only the icon: the texts have stepped down to an ink that reads,
        // and the chevron and the list's hover fill stay whole.
        auto* dim = new QGraphicsOpacityEffect(icon_);
        // The icon's opacity comes from the row model.
        dim->setOpacity(row_.iconOpacity());
        icon_->setGraphicsEffect(dim);
    }
    // Only rows with an action get the hand cursor and Tab focus. Without one, the widget keeps
    // QWidget's NoFocus policy and Tab skips it.
    if (action_) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }
    // Reads the animation's value as progress from hoverFrom_ to hoverTo_. With from 0.5, to 0 and
    // a value of 0.4, the level is 0.5 − 0.5·0.4 = 0.3.
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        hoverLevel_ = hoverFrom_ + (hoverTo_ - hoverFrom_) * v.toDouble();
        update();
    });
}

// The model chooses the symbol from whether the row leads; with no symbol, nothing is drawn.
std::optional<QString> DSAppRowView::chevron() const {
    const auto symbol = row_.chevron(leads());
    if (!symbol) return std::nullopt;
    return qt(*symbol);
}

// Takes the layout's minimum and raises its height to the design's minimum row height.
QSize DSAppRowView::minimumSizeHint() const {
    const QSize inner = layout() ? layout()->minimumSize() : QSize();
    return QSize(inner.width(), std::max(inner.height(), points(DSAppRow::minHeight)));
}

void DSAppRowView::setHovered(bool hovered) {
    // A row that leads nowhere is never hovered.
    hovered = hovered && leads();
    // A repeated enter or leave in the same state does not restart the animation.
    if (hovered == hovered_) return;
    hovered_ = hovered;
    // Stopping, then starting from the current level, lets a reversal halfway through carry on
    // from where the fade stands instead of jumping.
    animation_->stop();
    hoverFrom_ = hoverLevel_;
    hoverTo_ = hovered ? 1 : 0;
    animation_->start();
}

void DSAppRowView::enterEvent(QEnterEvent* event) {
    setHovered(true);
    QWidget::enterEvent(event);
}

void DSAppRowView::leaveEvent(QEvent* event) {
    setHovered(false);
    QWidget::leaveEvent(event);
}

// The press is only recorded, and accepted so that the release comes to this row. Other buttons,
// and rows without an action, go to the base class.
void DSAppRowView::mousePressEvent(QMouseEvent* event) {
    if (!action_ || event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    pressed_ = true;
    event->accept();
}

void DSAppRowView::mouseReleaseEvent(QMouseEvent* event) {
    if (!action_ || event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    // pressed_ is cleared before the action runs, so a release that is not preceded by a press on
    // this row does nothing.
    const bool wasPressed = pressed_;
    pressed_ = false;
    event->accept();
    // Anywhere in the row counts, the empty parts too.
    if (wasPressed && rect().contains(event->position().toPoint())) trigger();
}

// The one path to the action for the mouse, the keys and assistive tools; without an action it
// does nothing.
void DSAppRowView::trigger() {
    if (action_) action_();
}

void DSAppRowView::keyPressEvent(QKeyEvent* event) {
    // Space, Return and keypad Enter activate the row. Other keys, and every key on a row without
    // an action, go to the base class so a parent can handle them.
    if (action_ && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        event->accept();
        trigger();
        return;
    }
    QWidget::keyPressEvent(event);
}

void DSAppRowView::paintEvent(QPaintEvent*) {
    const auto symbol = chevron();
    // Returns early when there is neither a chevron nor focus; the row otherwise draws nothing
    // itself.
    if (!symbol && !hasFocus()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor rest = DSColorResolver::color(DSColor::textTertiary, palette());
    const QColor lit = DSColorResolver::color(DSColor::textSecondary, palette());
    const double t = hoverLevel_;
    // Mixes each channel linearly by the hover level: with a rest red of 0.4, a lit red of 0.8 and
    // a level of 0.25, red is 0.5.
    const QColor colour = QColor::fromRgbF(rest.redF() + (lit.redF() - rest.redF()) * t,
                                           rest.greenF() + (lit.greenF() - rest.greenF()) * t,
                                           rest.blueF() + (lit.blueF() - rest.blueF()) * t,
                                           rest.alphaF() + (lit.alphaF() - rest.alphaF()) * t);
    if (symbol) {
        const double side = DSAppRow::chevronSize;
        // The chevron's frame is chevronWidth wide and ends chevronInset from the right edge; the
        // square glyph box is centred in it both ways.
        const double frameLeft = width() - DSAppRow::chevronInset - DSAppRow::chevronWidth;
        const QRectF box(frameLeft + (DSAppRow::chevronWidth - side) / 2, (height() - side) / 2, side, side);
        DSGlyph::paint(painter, box, *symbol, DSGlyphSize::small, colour);
    }
    // The focus ring goes last, over the chevron, and follows the row's full rectangle.
    if (hasFocus()) DSFocusRing::paint(painter, QRectF(rect()), kFocusRadius, palette());
}

} // namespace vantorel
