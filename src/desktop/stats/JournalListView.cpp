/*
 * Paints the history journal as one widget: each row is laid out and drawn by hand from HistoryTab
 * entries inside a rounded panel, only for the rows a paint event exposes. Row texts are formatted
 * lazily by row() and cached in rows_; setJournal drops the whole cache, and setClock drops only
 * the rows of sessions that start or stop running. Mouse releases and the arrow, Return, Enter and
 * Space keys move focused_ or call activate, which emits sessionActivated or nightActivated. An
 * accessibility factory, installed once, exposes the list and each row with its four texts.
 */
#include "desktop/platform/QtText.h"
#include "desktop/stats/JournalListView.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "core/design/DSText.h"
#include "core/design/DSWindowList.h"
#include "core/design/DSWindowRow.h"
#include "core/text/Strings.h"
#include "core/viewmodel/GapRow.h"
#include "core/viewmodel/SessionRow.h"
#include "desktop/design/DSAppIconView.h"
#include "desktop/design/DSBadgeView.h"
#include "desktop/design/DSAccessibleItem.h"
#include "desktop/design/DSAccessibleItems.h"
#include "desktop/design/DSColorResolver.h"
#include "desktop/design/DSGlyph.h"
#include "desktop/design/DSShape.h"
#include "desktop/design/DSTypography.h"
#include "desktop/platform/AppIconCache.h"

namespace vantorel {
namespace {

// One journal row to assistive tools: its texts as name, pressable when it opens.
class JournalRowAccessible final : public DSAccessibleItem {
public:
    JournalRowAccessible(JournalListView* list, int index) : DSAccessibleItem(list, index) {}
    // The name joins leading title, leading detail, trailing title and trailing detail with
    // commas, in that order; other text kinds and invalid indexes give an empty string.
    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name || !isValid()) return {};
        const auto& r = list()->row(index());
        return QStringList{r.leadingTitle, r.leadingDetail, r.trailingTitle, r.trailingDetail}.join(QStringLiteral(", "));
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) return s;
        s.focusable = true;
        // A row reports focus only when it is the focused row of a list that has keyboard focus.
        s.focused = list()->hasFocus() && list()->focusedRow() == index();
        return s;
    }

private:
    JournalListView* list() const { return owner<JournalListView>(); }
    int itemCount() const override { return list()->rowCount(); }
    QRect itemRect() const override { return list()->rowRect(index()); }
};

// Answers only for the class name vantorel::JournalListView, which the meta-object gives with its
// namespace; for any other object it returns nullptr.
QAccessibleInterface* journalFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("vantorel::JournalListView") && object && object->isWidgetType()) {
        auto* list = static_cast<JournalListView*>(object);
        // The list interface counts rows live and makes a row interface for each index it is asked
        // for.
        return new DSAccessibleItems(
            list, QAccessible::List, [list] { return list->rowCount(); },
            [list](int index) -> QAccessibleInterface* { return new JournalRowAccessible(list, index); });
    }
    return nullptr;
}

} // namespace

JournalListView::JournalListView(QWidget* parent, AppIconCache* cache) : QWidget(parent), cache_(cache) {
    // The function-local static runs the install once per process, however many lists are made.
    static const bool installed = [] {
        QAccessible::installFactory(journalFactory);
        return true;
    }();
    (void)installed;
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // An icon read in the background is drawn once it arrives.
    connect(&this->cache(), &AppIconCache::iconAdded, this, [this] { update(); });
}

// Without an injected cache the shared one is used.
AppIconCache& JournalListView::cache() const { return cache_ ? *cache_ : AppIconCache::shared(); }

void JournalListView::setJournal(HistoryTab::Journal journal, std::vector<ChargeSummary> charges,
                                 std::optional<std::string> runningSessionID, Instant now) {
    journal_ = std::move(journal);
    charges_ = std::move(charges);
    runningSessionID_ = std::move(runningSessionID);
    now_ = now;
    // Every cached row is dropped, so each row is formatted again when next painted or asked for.
    rows_.assign(journal_.entries.size(), std::nullopt);
    // Example: focus on row 7 with a new journal of 3 rows moves to row 2; an empty journal gives
    // 0.
    focused_ = std::clamp(focused_, 0, std::max(0, rowCount() - 1));
    updateGeometry();
    update();
}

void JournalListView::setClock(std::optional<std::string> runningSessionID, Instant now) {
    // An unchanged running ID and clock return without touching any row.
    if (runningSessionID == runningSessionID_ && now == now_) return;
    const auto before = std::exchange(runningSessionID_, std::move(runningSessionID));
    now_ = now;
    for (int i = 0; i < rowCount(); ++i) {
        const auto* s = entry(i).session();
        // Only sessions matching the old or the new running ID are reset and repainted: when A
        // stops and B starts, both rows are redone and every other row keeps its cached text.
        if (!s || !((before && *before == s->id) || (runningSessionID_ && *runningSessionID_ == s->id))) continue;
        rows_[static_cast<std::size_t>(i)].reset();
        update(rowRect(i));
    }
}

int JournalListView::rowsFormatted() const {
    return static_cast<int>(std::count_if(rows_.begin(), rows_.end(), [](const auto& r) { return r.has_value(); }));
}

const JournalListView::Row& JournalListView::row(int index) const {
    // rows_ is mutable so this const accessor can fill the cache; index must lie in 0 to
    // rowCount() - 1, as it is not checked.
    auto& slot = rows_[static_cast<std::size_t>(index)];
    if (slot) return *slot;
    Row r;
    const auto& e = entry(index);
    if (const auto* s = e.session()) {
        const bool current = runningSessionID_ && *runningSessionID_ == s->id;
        const auto c = SessionRow::content(*s, current, now_);
        r.leadingTitle = q(c.dayLabel) + QStringLiteral("  ") + q(c.timeLine);
        // Leading detail prefers the collecting line, then the top line, then empty; icons are
        // kept only when there is no collecting line.
        r.leadingDetail = q(c.collectingLine.value_or(c.topLine.value_or("")));
        r.day = q(c.dayLabel);
        r.title = q(c.timeLine);
        if (!c.collectingLine) r.iconPaths = c.iconPaths;
        r.trailingTitle = q(c.chargeDrop.value_or(""));
        r.trailingDetail = q(c.metricLine);
        r.opens = c.canOpen;
        r.running = current;
    } else {
        const auto& gap = *e.gap();
        // A gap takes its night and adapter figures from the journal and charges; the row opens
        // only when a night was found.
        const auto in = HistoryTab::gapInputs(gap, journal_, charges_);
        const auto p = GapRow::presentation(gap, in.night ? std::optional(in.night->sleptSeconds) : std::nullopt,
                                            in.adapterWatts);
        r.leadingTitle = q(p.title);
        r.leadingDetail = q(p.subtitle);
        r.trailingTitle = q(GapRow::delta(gap));
        r.trailingDetail = q(GapRow::chargeChange(gap));
        r.opens = in.night.has_value();
        r.title = r.leadingTitle;
        r.symbol = q(p.symbol);
        r.gap = true;
    }
    slot = std::move(r);
    return *slot;
}

QSize JournalListView::sizeHint() const { return {320, rowCount() * rowHeight()}; }

namespace {

constexpr double kInset = DSWindowRow::paddingX;
constexpr double kLineGap = 4;

struct Styles {
    QFont metric = DSTypography::font(DSText::windowMetric);
    QFont row = DSTypography::font(DSText::windowRow);
    QFont sub = DSTypography::font(DSText::subheadline);
    QFont note = DSTypography::font(DSText::footnote);
    QFont chevron = DSTypography::font(DSText::subheadline.withWeight(DSFontWeight::semibold));
    double metricBox = DSTypography::lineBox(DSText::windowMetric);
    double noteBox = DSTypography::lineBox(DSText::footnote);
};

// Made again when the application's font changes.
const Styles& styles() {
    static QFont base = QGuiApplication::font();
    static Styles s;
    if (QGuiApplication::font() != base) {
        base = QGuiApplication::font();
        s = Styles{};
    }
    return s;
}

} // namespace

// Example: line boxes of 18 and 14 give 18 + 4 + 14 + 17 = 53; boxes of 15 and 12 give 48, raised
// to the floor of 50.
int JournalListView::rowHeight() {
    // A title line and a detail line with their gap, and 17 points around.
    const double lines =
        DSTypography::lineBox(DSText::windowMetric) + kLineGap + DSTypography::lineBox(DSText::footnote) + 17;
    return std::max(50, static_cast<int>(std::ceil(lines)));
}

namespace {

// One line of text on a line box whose top is `top`, cut to `width`.
void line(QPainter& p, double x, double top, const DSTextStyle& style, const QFont& font, const QString& text,
          double width, bool tabular = false) {
    // Empty text or no room draws nothing; longer text is cut with an ellipsis at the right, and
    // top is moved down to the style's baseline.
    if (text.isEmpty() || width <= 0) return;
    const QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, width);
    DSTypography::drawLine(p, QPointF(x, top + DSTypography::baselineOffset(style)), font, shown, tabular);
}

} // namespace

void JournalListView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Only rows the exposed rectangle touches are painted: with 50-pixel rows, a band from y 120
    // to 260 paints rows 2 to 5; with no rows last is -1 and the loop never runs.
    const int first = std::max(0, event->rect().top() / rowHeight());
    const int last = std::min(rowCount() - 1, event->rect().bottom() / rowHeight());
    const QColor separator = DSColorResolver::color(DSColor::separator, palette());
    // The window list's panel: one rounded, lightly filled rectangle under
    // every row; the focused row's fill follows its corners.
    const QPainterPath panel = DSShape::continuousRect(QRectF(rect()), DSWindowList::radius);
    // The panel is filled and clipped only when rows exist; antialiasing is on only for the
    // panel's curved edge.
    if (rowCount() > 0) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(panel, DSColorResolver::color(DSColor::fillSubtle, palette()));
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setClipPath(panel, Qt::IntersectClip);
    }
    for (int i = first; i <= last; ++i) {
        const QRect rect = rowRect(i);
        paintRow(painter, i, rect);
        // A separator runs under each row except the last, from the inset to the right edge, half
        // a pixel down so it sits on one pixel row.
        if (i + 1 < rowCount()) {
            painter.setPen(separator);
            painter.drawLine(QPointF(kInset, rect.bottom() + 0.5), QPointF(rect.width(), rect.bottom() + 0.5));
        }
    }
}

void JournalListView::paintRow(QPainter& p, int index, const QRect& rect) {
    const Styles st = styles();
    const QPalette& pal = palette();
    const Row& r = row(index);
    // The focus fill shows only while the widget has keyboard focus; the panel clip rounds it on
    // the first and last rows.
    if (hasFocus() && index == focused_) p.fillRect(rect, DSColorResolver::color(DSColor::fillHover, pal));

    // The trailing column: the figure over its detail, clear of the chevron column.
    const double chevronRight = rect.width() - kInset;
    // From the right: the chevron column inside the inset, then spacing, then the trailing texts
    // right-aligned at trailingRight and sized to the wider of figure and detail.
    const double trailingRight = chevronRight - DSWindowRow::chevronWidth - DSWindowRow::spacing;
    // Gap rows use tabular figures, so their digits have equal widths from row to row.
    const bool tabular = r.gap;
    const double trailingWidth = std::max(DSTypography::advance(st.metric, r.trailingTitle, tabular),
                                          DSTypography::advance(st.note, r.trailingDetail, tabular));
    const double centre = rect.top() + rect.height() / 2.0;
    const bool twoTrailing = !r.trailingTitle.isEmpty();
    // Example: a 50-pixel row centred at 25 with a metric box of 20 and a note box of 16 starts
    // the figure at 7 and the detail at 27; with no figure the detail alone starts at 17.
    double y = twoTrailing ? centre - (st.metricBox + st.noteBox) / 2 : centre - st.noteBox / 2;
    if (twoTrailing) {
        p.setPen(DSColorResolver::color(r.gap ? DSColor::textSecondary : DSColor::textPrimary, pal));
        line(p, trailingRight - DSTypography::advance(st.metric, r.trailingTitle, tabular), y, DSText::windowMetric,
             st.metric, r.trailingTitle, trailingWidth, tabular);
        y += st.metricBox;
    }
    p.setPen(DSColorResolver::color(DSColor::textTertiary, pal));
    line(p, trailingRight - DSTypography::advance(st.note, r.trailingDetail, tabular), y, DSText::footnote, st.note,
         r.trailingDetail, trailingWidth, tabular);

    // Only rows that open get the mark, right-aligned at chevronRight and centred on the
    // subheadline line box.
    if (r.opens) {
        const QString mark(QChar(0x203A));
        const auto style = DSText::subheadline.withWeight(DSFontWeight::semibold);
        p.setPen(DSColorResolver::color(DSColor::textTertiary, pal));
        DSTypography::drawLine(p,
                               QPointF(chevronRight - QFontMetricsF(st.chevron).horizontalAdvance(mark),
                                       centre - DSTypography::lineBox(style) / 2 + DSTypography::baselineOffset(style)),
                               st.chevron, mark, false);
    }

    // The leading column: a title line over a detail line, centred together.
    const double leadingRight = trailingRight - trailingWidth - DSWindowRow::spacing;
    // Gap titles use the row text's line box; session titles use the metric box, so the day and
    // the span share one line height.
    const double titleBox = r.gap ? DSTypography::lineBox(DSText::windowRow) : st.metricBox;
    // A second line exists when there is detail text or icons; otherwise the title alone is
    // centred.
    const bool twoLines = !r.leadingDetail.isEmpty() || !r.iconPaths.empty();
    double top = twoLines ? centre - (titleBox + kLineGap + st.noteBox) / 2 : centre - titleBox / 2;
    double x = kInset;
    if (r.gap) {
        const double side = st.noteBox;
        // The gap symbol is a square as tall as a footnote line, centred on the title box, with 5
        // points before the title.
        DSGlyph::paint(p, QRectF(x, top + (titleBox - side) / 2, side, side), r.symbol, DSGlyph::Size::small,
                       DSColorResolver::color(DSColor::textTertiary, pal));
        x += side + 5;
        p.setPen(DSColorResolver::color(DSColor::textSecondary, pal));
        line(p, x, top, DSText::windowRow, st.row, r.title, leadingRight - x);
    } else {
        p.setPen(DSColorResolver::color(DSColor::textPrimary, pal));
        line(p, x, top, DSText::windowMetric, st.metric, r.day, leadingRight - x);
        // A session's title line is the day, 7 points, the live badge and 7 more points when
        // running, then the span in subheadline type, centred in the title box.
        x += DSTypography::advance(st.metric, r.day, false) + 7;
        if (r.running) {
            const DSBadge badge{.title = Strings::statsSessionRunning(), .tone = DSBadge::Tone::live};
            const QSizeF size = DSBadgeView::size(badge);
            DSBadgeView::paint(p, QPointF(x, top + (titleBox - size.height()) / 2), badge, pal);
            x += size.width() + 7;
        }
        p.setPen(DSColorResolver::color(DSColor::textSecondary, pal));
        const double subBox = DSTypography::lineBox(DSText::subheadline);
        line(p, x, top + (titleBox - subBox) / 2, DSText::subheadline, st.sub, r.title, leadingRight - x);
    }
    if (!twoLines) return;
    top += titleBox + kLineGap;
    x = kInset;
    // Example: three icons from the inset advance 3 × (11 + 3) = 42 points, and the extra 4 below
    // puts the detail text 46 points in.
    for (const auto& path : r.iconPaths) {
        DSAppIconView::paint(p, QPointF(x, top + (st.noteBox - iconSize) / 2),
                             DSAppIcon{.source = DSAppIcon::bundle(path), .size = iconSize}, cache(), pal);
        x += iconSize + 3;
    }
    // After the icons the text stands a little apart; without icons the
    // second line starts where the first does.
    if (!r.gap && !r.iconPaths.empty()) x += 4;
    p.setPen(DSColorResolver::color(DSColor::textTertiary, pal));
    line(p, x, top, DSText::footnote, st.note, r.leadingDetail, leadingRight - x);
}

void JournalListView::activate(int index) {
    // Out-of-range indexes and rows that do not open are ignored.
    if (index < 0 || index >= rowCount() || !row(index).opens) return;
    const auto& e = entry(index);
    if (const auto* s = e.session()) {
        Q_EMIT sessionActivated(*s);
        return;
    }
    const auto& gap = *e.gap();
    // A gap emits only when its night is found in the journal's nights under the gap's ID.
    if (const auto it = journal_.nights.find(gap.id()); it != journal_.nights.end())
        Q_EMIT nightActivated(gap, it->second);
}

void JournalListView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // Example: with 50-pixel rows, a release at y 130 is row 2. Focus is clamped to an existing
    // row, but activate gets the raw index, so a click below the last row focuses it without
    // opening it.
    const int index = static_cast<int>(event->position().y()) / rowHeight();
    focused_ = std::clamp(index, 0, std::max(0, rowCount() - 1));
    update();
    activate(index);
}

void JournalListView::keyPressEvent(QKeyEvent* event) {
    const int before = focused_;
    switch (event->key()) {
    // Down stops at the last row and Up at the first; Return, Enter and Space open the focused
    // row, and other keys get QWidget's default handling.
    case Qt::Key_Down: focused_ = std::min(focused_ + 1, rowCount() - 1); break;
    case Qt::Key_Up: focused_ = std::max(focused_ - 1, 0); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: activate(focused_); return;
    default: QWidget::keyPressEvent(event); return;
    }
    // Only a real move repaints the old and new rows and tells assistive tools which child now has
    // focus.
    if (before != focused_) {
        update(rowRect(before));
        update(rowRect(focused_));
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(focused_);
        QAccessible::updateAccessibility(&focus);
    }
}

} // namespace vantorel
