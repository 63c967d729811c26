#pragma once

#include <QVariant>
#include <QWidget>

#include <vector>

#include "core/design/DSTextStyle.h"

class QVariantAnimation;

namespace vantorel {

// A compact segmented picker: a faint rounded tray of text segments, the
// selected one on a lighter chip in semibold. Whether a segment is selected
// is decided by comparing its value with the current selection; a selection
// that matches no option shows no chip. A click on an enabled segment sets
// the selection (also when it is the same value) and reports it.
//
// It takes Tab focus (the ring goes round the segment the arrows move) and
// reads to assistive tools as a tab list under its accessible name, which
// the caller sets: one tab per option, the selected one marked, each
// pressable.
class DSInlineSegmented final : public QWidget {
    Q_OBJECT
public:
    enum class Size { tabs, inline_ };

    struct Option {
        QVariant value;
        QString title;
        bool isEnabled = true;
    };

    static constexpr double spacing = 2;
    static constexpr double trayPadding = 2;
    static constexpr double verticalPadding = 3;
    static constexpr double chipRadius = 4;
    static constexpr double trayRadius = 6;

    DSInlineSegmented(std::vector<Option> options, QVariant selection, Size size = Size::inline_,
                      QWidget* parent = nullptr);

    QVariant selection() const { return selection_; }
    // Segments share a width wider than the natural one equally (a window's
    // tab switcher across the window) instead of sitting at the leading edge.
    void setFillsWidth(bool fills);
    void setSelection(const QVariant& value);
    const std::vector<Option>& options() const { return options_; }

    static DSTextStyle style(Size size);
    static double horizontalPadding(Size size);
    // Each segment's frame, in the control's coordinates.
    std::vector<QRectF> segmentRects() const;
    Size size() const { return size_; }
    // The segment the keyboard acts on: the selected one, else the first
    // enabled one; -1 without either.
    int focusIndex() const;
    bool isSelected(int index) const;
    // Chooses an option as a click on it does.
    void choose(int index);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void selectionChanged(const QVariant& value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int selectedIndex(const QVariant& value) const;
    // Each segment as wide as its semibold title, from the leading edge.
    std::vector<QRectF> naturalRects() const;
    void announce(int previous);

    std::vector<Option> options_;
    QVariant selection_;
    QVariant previous_;
    Size size_;
    double fade_ = 1;
    bool fillsWidth_ = false;
    QVariantAnimation* animation_;
};

} // namespace vantorel
