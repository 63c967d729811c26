#pragma once

#include <QWidget>

#include <functional>

#include "desktop/design/DSRichLine.h"

namespace vantorel {

class DSInfoDot;

// "Quitting it gives 2 hr → 2 hr, 20 min" with an info dot: the time left
// now and the longer time once the application's share of the drain is gone.
// Callers ask DSPromiseLine::isWorthShowing before building one.
class DSPromiseLineView final : public QWidget {
    Q_OBJECT
public:
    DSPromiseLineView(const QString& lead, double currentMinutes, double stretch, const QString& info,
                      std::function<void()> onInfo = {}, QWidget* parent = nullptr);

    static std::vector<DSRichLine::Run> runs(const QString& lead, double currentMinutes, double stretch);
    QString plainText() const { return line_->plainText(); }
    DSInfoDot* dot() const { return dot_; }

private:
    DSRichLine* line_;
    DSInfoDot* dot_;
};

} // namespace vantorel
