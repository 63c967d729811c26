#pragma once

#include <QWidget>

#include <functional>
#include <optional>

namespace vantorel {

class DSInfoDot;
class DSSectionCaps;

// The small upper-case head above a list block: its title, an info dot
// when there is an explanation, and an accessory at the trailing end. The
// title keeps its width; the accessory gives way first.
class DSListHeadView final : public QWidget {
    Q_OBJECT
public:
    DSListHeadView(const QString& title, std::optional<QString> info = std::nullopt,
                   std::function<void()> onInfo = {}, QWidget* accessory = nullptr,
                   Qt::Alignment alignment = Qt::AlignVCenter, QWidget* parent = nullptr);

    DSSectionCaps* title() const { return title_; }
    DSInfoDot* infoDot() const { return info_; }
    QWidget* accessory() const { return accessory_; }

private:
    DSSectionCaps* title_;
    DSInfoDot* info_ = nullptr;
    QWidget* accessory_;
};

} // namespace vantorel
