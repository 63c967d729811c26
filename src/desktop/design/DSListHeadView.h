#pragma once

#include <QWidget>

#include <functional>
#include <optional>

namespace vantorel {

class DSInfoDot;
class DSSectionCaps;

// The small upper-case head above a list block: its title, an info dot
// when there is an explanation, and an accessory at the trailing end. The
// title keeps its width; the accessory gives way first. Only where the
// accessory can give no more (a large text size in the narrow popover) is
// the title cut with an ellipsis, instead of the head running past its edge.
class DSListHeadView final : public QWidget {
    Q_OBJECT
public:
    DSListHeadView(const QString& title, std::optional<QString> info = std::nullopt,
                   std::function<void()> onInfo = {}, QWidget* accessory = nullptr,
                   Qt::Alignment alignment = Qt::AlignVCenter, QWidget* parent = nullptr);

    DSSectionCaps* title() const { return title_; }
    DSInfoDot* infoDot() const { return info_; }
    QWidget* accessory() const { return accessory_; }

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // What the dot, the accessory at its narrowest and the gaps take.
    int othersWidth() const;

    DSSectionCaps* title_;
    DSInfoDot* info_ = nullptr;
    QWidget* accessory_;
};

} // namespace vantorel
