#pragma once

#include <QAbstractButton>

#include "core/design/DSColor.h"

class QVariantAnimation;

namespace vantorel {

// An inline text link: its label in the subheadline style, semibold, in the
// tone's colour, dimmed while pressed.
class DSInlineLink : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr double pressedOpacity = 0.549;

    explicit DSInlineLink(const QString& label, DSColor tone = DSColor::accent, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    double labelOpacity() const { return opacity_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void animateTo(double opacity);

    DSColor tone_;
    double opacity_ = 1;
    double from_ = 1;
    double to_ = 1;
    QVariantAnimation* animation_;
};

} // namespace vantorel
