#pragma once

#include <QAccessibleWidget>

#include <functional>

namespace vantorel {

// The accessible face of a chart that draws its marks itself: a chart whose
// description is its summary, and whose name is the caller's accessible name
// or, without one, the summary too.
class DSAccessibleChart final : public QAccessibleWidget {
public:
    using Summary = std::function<QString()>;

    DSAccessibleChart(QWidget* chart, Summary summary);

    QString text(QAccessible::Text t) const override;

private:
    Summary summary_;
};

} // namespace vantorel
