/*
 * Builds the methodology page: one disclosure row per section that the core page lists, each with
 * a painted header and a body of paragraphs, and below them a quiet card holding the limits list,
 * which starts closed. Rows report opening and closing through expandedChanged, and the view keeps
 * the single open topic in expanded_, closing every other row when it changes. openTopic sets that
 * topic and, on the next event-loop turn, animates the nearest enclosing scroll area so the row's
 * top reaches the top of the visible area, measuring the row again on each frame. A header turns
 * its chevron from the progress of the section it follows; until follow is called, the chevron
 * stays pointing down.
 */
#include "desktop/platform/QtText.h"
#include "desktop/settings/MethodologyView.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

#include "core/design/DSText.h"
#include "core/settings/MethodologyPage.h"
#include "core/text/Strings.h"
#include "desktop/design/DSAnimation.h"
#include "desktop/design/DSCard.h"
#include "desktop/design/DSColorResolver.h"
#include "desktop/design/DSDisclosureSectionView.h"
#include "desktop/design/DSFocusRing.h"
#include "desktop/design/DSGlyph.h"
#include "desktop/design/DSLabel.h"
#include "desktop/design/DSTypography.h"

namespace vantorel {

namespace {

// Width of the leading slot the symbol is centred in. With kGap, the title's left margin becomes
// 20 + 8 = 28, the same as kBodyIndent.
constexpr int kIconFrame = 20;
constexpr int kGap = 8;
// A double because painting uses it halved (5.0); the layout margin rounds it up with ceil.
constexpr double kChevron = 10;
constexpr int kBodyIndent = 28;

// A header row: an optional symbol at the leading edge, a wrapping title and
// a chevron at the trailing edge that turns half a turn while open. The
// symbol and the chevron sit on the title's first line.
class DisclosureHeader final : public QAbstractButton {
public:
    // The title becomes the button's child and fills the row; the symbol and chevron are painted,
    // not laid out, so the margins keep room for them.
    DisclosureHeader(const QString& icon, DSLabel* title, DSColor tone) : icon_(icon), tone_(tone) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAccessibleName(title->text());
        auto* row = new QHBoxLayout(this);
        const int chevron = static_cast<int>(std::ceil(kChevron));
        // With a symbol the left margin is 28, without one it is 0; the right margin is 8 + 10 =
        // 18, for the chevron.
        row->setContentsMargins(icon.isEmpty() ? 0 : kIconFrame + kGap, 0, kGap + chevron, 0);
        row->setSpacing(0);
        title->setParent(this);
        // Clicks on the text pass through the label to the button, so the whole header toggles.
        title->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(title, 1);
        // The height of one line of the title's style; both glyphs are centred on it, so they stay
        // on the first line when the title wraps.
        line_ = DSTypography::lineBox(title->style());
    }
    // The section whose progress turns the chevron; the header only reads it.
    void follow(const DSDisclosureSectionView* section) { section_ = section; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor ink = DSColorResolver::color(tone_, palette());
        if (!icon_.isEmpty()) {
            const double side = DSGlyphSizes::points(DSGlyphSize::control);
            DSGlyph::paint(painter, QRectF((kIconFrame - side) / 2, (line_ - side) / 2, side, side), icon_,
                           DSGlyphSize::control, ink);
        }
        // Without a section, the chevron stays at 0. A progress of 1 turns it 180 degrees, and 0.5
        // turns it 90.
        const double progress = section_ ? section_->progress() : 0;
        // Moves the origin to the chevron's centre, 5 in from the right edge and half a line down,
        // so the rotation turns it in place.
        painter.translate(width() - kChevron / 2, line_ / 2);
        painter.rotate(180 * progress);
        DSGlyph::paint(painter, QRectF(-kChevron / 2, -kChevron / 2, kChevron, kChevron), QStringLiteral("chevron.down"),
                       DSGlyphSize::small, ink);
        // Reset before the focus ring so the ring is not drawn rotated.
        painter.resetTransform();
        if (hasFocus()) DSFocusRing::paint(painter, QRectF(rect()), 6, palette());
    }

private:
    QString icon_;
    DSColor tone_;
    double line_ = 16;
    const DSDisclosureSectionView* section_ = nullptr;
};

// The header needs the section to follow, and the section needs the header, so they are made in
// two steps and linked after.
DSDisclosureSectionView* disclosure(const QString& icon, DSLabel* title, DSColor tone, bool open, QWidget* content) {
    auto* header = new DisclosureHeader(icon, title, tone);
    auto* section = new DSDisclosureSectionView(header, open, content);
    header->follow(section);
    return section;
}

// A label lays out one paragraph: each paragraph of the text gets its own,
// an empty line apart.
QWidget* topicBody(const std::string& text) {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    // The 28 indent puts the body under the title's text instead of under the symbol.
    column->setContentsMargins(kBodyIndent, 3, 0, 0);
    column->setSpacing(static_cast<int>(std::lround(DSTypography::lineBox(DSText::subheadline))));
    // SkipEmptyParts turns "a\n\nb" into two labels, not two labels around a blank one; the layout
    // spacing supplies the empty line.
    for (const QString& paragraph : q(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        column->addWidget(new DSLabel(paragraph, DSText::subheadline, DSColor::textSecondary));
    return body;
}

// One row per limit, with a dash and then the wrapping text. An empty list gives a widget that
// holds only its 8-point top margin.
QWidget* limitRows(const std::vector<std::string>& limits) {
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(8);
    for (const auto& text : limits) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        auto* dash = new DSLabel(QStringLiteral("—"), DSText::subheadline, DSColor::textTertiary);
        dash->setMaximumLines(1);
        // The dash is fixed, kept to one line and top-aligned, so it stays beside the first line
        // of a limit that wraps.
        dash->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        row->addWidget(dash, 0, Qt::AlignTop);
        row->addWidget(new DSLabel(q(text), DSText::subheadline, DSColor::textSecondary), 1);
        column->addLayout(row);
    }
    return list;
}

} // namespace

MethodologyView::MethodologyView(std::optional<MethodologyTopic> topic, bool socCountersMeasured, QWidget* parent)
    : QWidget(parent), expanded_(topic), scroll_(DSAnimation::make(DSMotion::content, this)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    for (const auto& s : MethodologyPage::sections()) {
        auto* title = new DSLabel(q(s.title), DSText::body.withWeight(DSFontWeight::semibold), DSColor::textPrimary);
        auto* row = disclosure(q(s.icon), title, DSColor::textTertiary, topic == s.topic, topicBody(s.body));
        row->setObjectName(QStringLiteral("methodology-row"));
        const auto t = s.topic;
        // Opening a row makes its topic the open one, closing the rest. A closing row clears
        // expanded_ only if it was the open one, so other rows closing leave it alone.
        connect(row, &DSDisclosureSectionView::expandedChanged, this, [this, t](bool open) {
            if (open) setExpanded(t);
            else if (expanded_ == t) setExpanded(std::nullopt);
        });
        // Kept in page order; row() and setExpanded search this list.
        rows_.emplace_back(t, row);
        column->addWidget(row);
    }

    auto* card = new DSCard(DSCard::Emphasis::quiet, 12);
    auto* head = new DSLabel(q(Strings::methodLimitsHead()), DSText::sectionCaps, DSColor::textTertiary);
    head->setUpperCase(true);
    head->setMaximumLines(1);
    // The limits block has no symbol and is not tied to expanded_; it opens and closes on its own.
    limits_ = disclosure({}, head, DSColor::textTertiary, false,
                         limitRows(MethodologyPage::limits(socCountersMeasured)));
    card->contentLayout()->addWidget(limits_);
    column->addWidget(card);
    // A topic this page has no row for opens nothing.
    if (expanded_ && !row(*expanded_)) expanded_.reset();
}

// The three statics pass straight through to the core page.
std::set<MethodologyTopic> MethodologyView::availableTopics() { return MethodologyPage::availableTopics(); }

MethodologyTopic MethodologyView::resolve(MethodologyTopic topic) { return MethodologyPage::resolve(topic); }

std::vector<std::string> MethodologyView::limits(bool socCountersMeasured) {
    return MethodologyPage::limits(socCountersMeasured);
}

bool MethodologyView::isLimitsExpanded() const { return limits_->isExpanded(); }

// Linear search; a topic without a row gives null.
DSDisclosureSectionView* MethodologyView::row(MethodologyTopic topic) const {
    for (const auto& [t, r] : rows_)
        if (t == topic) return r;
    return nullptr;
}

void MethodologyView::setExpanded(std::optional<MethodologyTopic> topic) {
    // The same topic again changes no row and emits nothing.
    if (topic == expanded_) return;
    expanded_ = topic;
    // One topic open at a time: opening one closes the other.
    for (const auto& [t, r] : rows_) r->setExpanded(t == topic);
    // Emitted after every row has been set, so listeners see the rows already matching.
    Q_EMIT expandedChanged(expanded_);
}

void MethodologyView::openTopic(MethodologyTopic topic) {
    // A topic without a row neither opens nor scrolls.
    if (!row(topic)) return;
    setExpanded(topic);
    // Deferred: the rows take their new heights on this turn's layout pass.
    QTimer::singleShot(0, this, [this, topic] { scrollTo(topic); });
}

void MethodologyView::scrollTo(MethodologyTopic topic) {
    QScrollArea* area = nullptr;
    // Walks up the parents to the nearest scroll area; if none is found, nothing happens.
    for (QWidget* w = parentWidget(); w && !area; w = w->parentWidget()) area = qobject_cast<QScrollArea*>(w);
    auto* target = row(topic);
    if (!area || !area->widget() || !target) return;
    // Held as a QPointer, so a frame that runs after the bar is deleted returns without touching
    // it.
    QPointer<QScrollBar> bar = area->verticalScrollBar();
    // Taken once; each frame interpolates from it to wherever the row's top is at that moment.
    const int start = bar->value();
    // Stops a scroll still running and drops its handlers, so two scrolls never drive the bar at
    // once.
    scroll_->stop();
    scroll_->disconnect(this);
    // The rows above may still be closing: aim at where the row is on each
    // frame, so the scroll ends where the row ends up.
    auto step = [this, bar, area, target, start](double t) {
        if (!bar) return;
        // Rows first, then the page around them, so the row's place is current.
        layout()->activate();
        if (auto* layout = area->widget()->layout()) layout->activate();
        const int top = target->mapTo(area->widget(), QPoint(0, 0)).y();
        // For example, with start 0 and a row top of 300, t = 0.5 sets 150; if closing rows have
        // moved the top to 240 by then, it sets 120.
        bar->setValue(static_cast<int>(std::lround(start + (top - start) * t)));
    };
    // The animation's value is used as the fraction t.
    connect(scroll_, &QVariantAnimation::valueChanged, this, [step](const QVariant& v) { step(v.toDouble()); });
    // The rows' last frame can land after the scroll's own in the same
    // tick: settle once more on the next turn.
    connect(scroll_, &QVariantAnimation::finished, this, [this, step] {
        // Lands exactly on the row's final place.
        step(1);
        QTimer::singleShot(0, this, [step] { step(1); });
    });
    scroll_->start();
}

} // namespace vantorel
