#pragma once

#include <QAbstractButton>

#include "core/design/DSButtonStyle.h"

class QVariantAnimation;

namespace vantorel {

// A push button in one of the design system's looks. Pressing dims label
// and capsule together, animated; a disabled button is drawn at the
// disabled opacity (inside a disabled setting row, the row dims it).
class DSButton : public QAbstractButton {
    Q_OBJECT
public:
    DSButton(const QString& label, DSButtonStyle style, QWidget* parent = nullptr);

    const DSButtonStyle& buttonStyle() const { return style_; }
    // The opacity drawn now (it moves while the press animates).
    double contentOpacity() const { return opacity_; }
    // The label as drawn at the current width.
    QString shownText() const;
    // Where the capsule is drawn; empty for a link.
    QRectF capsuleRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void animateTo(double opacity);

    DSButtonStyle style_;
    double opacity_ = 1;
    double from_ = 1;
    double to_ = 1;
    QVariantAnimation* animation_;
};

} // namespace vantorel
