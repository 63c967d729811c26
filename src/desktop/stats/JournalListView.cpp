#include "desktop/stats/JournalListView.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <map>

#include "core/design/DSText.h"
#include "core/viewmodel/GapRow.h"
#include "core/viewmodel/SessionRow.h"
#include "desktop/design/DSColorResolver.h"
#include "desktop/design/DSTypography.h"

namespace vantorel {
namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// One journal row to assistive tools: its texts as name, pressable when it opens.
class JournalRowAccessible final : public QAccessibleInterface {
public:
    JournalRowAccessible(JournalListView* list, int index) : list_(list), index_(index) {}
    bool isValid() const override { return list_ && index_ < list_->rowCount(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return list_->window()->windowHandle(); }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(list_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name || !isValid()) return {};
        const auto& r = list_->row(index_);
        return QStringList{r.leadingTitle, r.leadingDetail, r.trailingTitle, r.trailingDetail}.join(QStringLiteral(", "));
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        const QRect r = list_->rowRect(index_);
        return QRect(list_->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.focusable = true;
        s.focused = list_->hasFocus() && list_->focusedRow() == index_;
        return s;
    }

private:
    JournalListView* list_;
    int index_;
};

class JournalAccessible final : public QAccessibleWidget {
public:
    explicit JournalAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::List) {}
    ~JournalAccessible() override {
        for (const auto& [index, id] : ids_) QAccessible::deleteAccessibleInterface(id);
    }
    JournalListView* list() const { return static_cast<JournalListView*>(widget()); }
    int childCount() const override { return list()->rowCount(); }
    // One interface per row, made when first asked for and kept by the registry.
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) return nullptr;
        if (const auto it = ids_.find(index); it != ids_.end()) return QAccessible::accessibleInterface(it->second);
        auto* iface = new JournalRowAccessible(list(), index);
        ids_[index] = QAccessible::registerAccessibleInterface(iface);
        return iface;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (const auto& [index, id] : ids_)
            if (QAccessible::accessibleInterface(id) == child) return index;
        return -1;
    }

private:
    mutable std::map<int, QAccessible::Id> ids_;
};

QAccessibleInterface* journalFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("vantorel::JournalListView") && object && object->isWidgetType())
        return new JournalAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

JournalListView::JournalListView(QWidget* parent) : QWidget(parent) {
    static const bool installed = [] {
        QAccessible::installFactory(journalFactory);
        return true;
    }();
    (void)installed;
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void JournalListView::setJournal(HistoryTab::Journal journal, std::vector<ChargeSummary> charges,
                                 std::optional<std::string> runningSessionID, Instant now) {
    journal_ = std::move(journal);
    charges_ = std::move(charges);
    runningSessionID_ = std::move(runningSessionID);
    now_ = now;
    rows_.assign(journal_.entries.size(), std::nullopt);
    focused_ = std::clamp(focused_, 0, std::max(0, rowCount() - 1));
    updateGeometry();
    update();
}

int JournalListView::rowsFormatted() const {
    return static_cast<int>(std::count_if(rows_.begin(), rows_.end(), [](const auto& r) { return r.has_value(); }));
}

const JournalListView::Row& JournalListView::row(int index) const {
    auto& slot = rows_[static_cast<std::size_t>(index)];
    if (slot) return *slot;
    Row r;
    const auto& e = entry(index);
    if (const auto* s = e.session()) {
        const bool current = runningSessionID_ && *runningSessionID_ == s->id;
        const auto c = SessionRow::content(*s, current, now_);
        r.leadingTitle = qs(c.dayLabel) + QStringLiteral("  ") + qs(c.timeLine);
        r.leadingDetail = qs(c.collectingLine.value_or(c.topLine.value_or("")));
        r.trailingTitle = qs(c.chargeDrop.value_or(""));
        r.trailingDetail = qs(c.metricLine);
        r.opens = c.canOpen;
        r.running = current;
    } else {
        const auto& gap = *e.gap();
        const auto in = HistoryTab::gapInputs(gap, journal_, charges_);
        const auto p = GapRow::presentation(gap, in.night ? std::optional(in.night->sleptSeconds) : std::nullopt,
                                            in.adapterWatts);
        r.leadingTitle = qs(p.title);
        r.leadingDetail = qs(p.subtitle);
        r.trailingTitle = qs(GapRow::delta(gap));
        r.trailingDetail = qs(GapRow::chargeChange(gap));
        r.opens = in.night.has_value();
    }
    slot = std::move(r);
    return *slot;
}

QSize JournalListView::sizeHint() const { return {320, rowCount() * rowHeight}; }

void JournalListView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QPalette& pal = palette();
    const int first = std::max(0, event->rect().top() / rowHeight);
    const int last = std::min(rowCount() - 1, event->rect().bottom() / rowHeight);
    const QFont rowFont = DSTypography::font(DSText::windowRow);
    const QFont metricFont = DSTypography::font(DSText::windowMetric);
    const QFont noteFont = DSTypography::font(DSText::footnote);
    const double inset = 12;
    for (int i = first; i <= last; ++i) {
        const QRect rect = rowRect(i);
        const Row& r = row(i);
        if (hasFocus() && i == focused_)
            painter.fillRect(rect, DSColorResolver::color(DSColor::fillHover, pal));
        const bool isGap = entry(i).gap() != nullptr;
        const double top = rect.top() + 8;
        const QFontMetricsF metrics(metricFont);
        const double trailingWidth =
            std::max(metrics.horizontalAdvance(r.trailingTitle), QFontMetricsF(noteFont).horizontalAdvance(r.trailingDetail));
        const double leadingWidth = rect.width() - 2 * inset - trailingWidth - 16;
        painter.setPen(DSColorResolver::color(isGap ? DSColor::textSecondary : DSColor::textPrimary, pal));
        painter.setFont(rowFont);
        painter.drawText(QRectF(inset, top, leadingWidth, 16), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetricsF(rowFont).elidedText(r.leadingTitle, Qt::ElideRight, leadingWidth));
        painter.setPen(DSColorResolver::color(DSColor::textTertiary, pal));
        painter.setFont(noteFont);
        painter.drawText(QRectF(inset, top + 18, leadingWidth, 14), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetricsF(noteFont).elidedText(r.leadingDetail, Qt::ElideRight, leadingWidth));
        const double right = rect.width() - inset;
        painter.setPen(DSColorResolver::color(isGap ? DSColor::textSecondary : DSColor::textPrimary, pal));
        painter.setFont(metricFont);
        painter.drawText(QRectF(right - trailingWidth, top, trailingWidth, 16), Qt::AlignRight | Qt::AlignVCenter,
                         r.trailingTitle);
        painter.setPen(DSColorResolver::color(DSColor::textTertiary, pal));
        painter.setFont(noteFont);
        painter.drawText(QRectF(right - trailingWidth, top + 18, trailingWidth, 14), Qt::AlignRight | Qt::AlignVCenter,
                         r.trailingDetail);
        if (i + 1 < rowCount()) {
            painter.setPen(DSColorResolver::color(DSColor::separator, pal));
            painter.drawLine(QPointF(inset, rect.bottom() + 0.5), QPointF(rect.width(), rect.bottom() + 0.5));
        }
    }
}

void JournalListView::activate(int index) {
    if (index < 0 || index >= rowCount() || !row(index).opens) return;
    const auto& e = entry(index);
    if (const auto* s = e.session()) {
        Q_EMIT sessionActivated(*s);
        return;
    }
    const auto& gap = *e.gap();
    if (const auto it = journal_.nights.find(gap.id()); it != journal_.nights.end())
        Q_EMIT nightActivated(gap, it->second);
}

void JournalListView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const int index = static_cast<int>(event->position().y()) / rowHeight;
    focused_ = std::clamp(index, 0, std::max(0, rowCount() - 1));
    update();
    activate(index);
}

void JournalListView::keyPressEvent(QKeyEvent* event) {
    const int before = focused_;
    switch (event->key()) {
    case Qt::Key_Down: focused_ = std::min(focused_ + 1, rowCount() - 1); break;
    case Qt::Key_Up: focused_ = std::max(focused_ - 1, 0); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: activate(focused_); return;
    default: QWidget::keyPressEvent(event); return;
    }
    if (before != focused_) {
        update(rowRect(before));
        update(rowRect(focused_));
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(focused_);
        QAccessible::updateAccessibility(&focus);
    }
}

} // namespace vantorel
