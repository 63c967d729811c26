/*
 * Stacks rows built by a caller-supplied function in a zero-spacing column, with a one-pixel
 * Separator between each pair of neighbouring rows, and fills a rounded panel behind them. The
 * constructor reparents every row to itself. row() and separators() return the widgets it kept,
 * and panelShape() gives the outline the fill uses, which rows of this document also clip their
 * hover fill to.
 */
#include "desktop/design/DSWindowListView.h"

#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

#include "desktop/design/DSColorResolver.h"
#include "desktop/design/DSShape.h"

namespace vantorel {

namespace {

// A one-point rule in the separator colour from the inset to the trailing
// edge.
class Separator final : public QWidget {
public:
    Separator(double inset, QWidget* parent) : QWidget(parent), inset_(inset) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // Mouse-transparent, so clicks on the rule fall through to the widget beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The width is clamped at zero, so an inset wider than the widget draws nothing instead of
        // a negative rectangle.
        p.fillRect(QRectF(inset_, 0, std::max(width() - inset_, 0.0), 1),
                   DSColorResolver::color(DSColor::separator, palette()));
    }

private:
    double inset_;
};

} // namespace

DSWindowListView::DSWindowListView(int count, const RowBuilder& row, double separatorInset, QWidget* parent)
    : QWidget(parent), count_(std::max(count, 0)), separatorInset_(separatorInset) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (int i = 0; i < count_; ++i) {
        QWidget* r = row(i);
        r->setParent(this);
        rows_.append(r);
        column->addWidget(r);
        // Separators go only between rows: n rows get n − 1, so 3 rows get 2.
        if (static_cast<std::size_t>(i + 1) < static_cast<std::size_t>(count_)) {
            auto* s = new Separator(separatorInset_, this);
            separators_.append(s);
            column->addWidget(s);
        }
    }
}

// An out-of-range index returns nullptr.
QWidget* DSWindowListView::row(int index) const { return index >= 0 && index < rows_.size() ? rows_[index] : nullptr; }

QList<QWidget*> DSWindowListView::separators() const { return separators_; }

QPainterPath DSWindowListView::panelShape() const { return DSShape::continuousRect(QRectF(rect()), DSWindowList::radius); }

void DSWindowListView::paintEvent(QPaintEvent*) {
    // An empty list paints no panel.
    if (count_ == 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(panelShape(), DSColorResolver::color(DSColor::fillSubtle, palette()));
}

} // namespace vantorel
