#pragma once

#include <QWidget>

#include <optional>

#include "core/viewmodel/PopoverHeaderModel.h"
#include "desktop/popover/GearMenu.h"

namespace vantorel {

class DSLabel;
class DSValue;
class GearMenu;

// The band at the top of the popover's screens: the hero figure with the
// longest tail that fits beside it, the gear at the right end lined up with
// the hero's capitals, then an optional statement and an optional line of
// facts, each one line. It only lays out what its model says.
class PopoverHeader final : public QWidget {
    Q_OBJECT
public:
    // The facts line is fitted to the popover's width less the header's sides.
    static constexpr double factsWidth = 292;

    PopoverHeader(PopoverHeaderModel model, GearMenu::Actions gear, QWidget* parent = nullptr);
    ~PopoverHeader() override;

    void setModel(PopoverHeaderModel model);
    const PopoverHeaderModel& model() const { return model_; }

    // For tests and assistive tools: what is shown.
    DSValue& hero() const { return *hero_; }
    std::optional<std::size_t> shownTail() const;
    QString tailText() const;
    const DSLabel* statement() const;
    const DSLabel* facts() const;
    GearMenu& gear() const { return *gear_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void place();
    int heroRowHeight() const;

    PopoverHeaderModel model_;
    DSValue* hero_ = nullptr;
    GearMenu* gear_ = nullptr;
    DSLabel* statement_ = nullptr;
    DSLabel* facts_ = nullptr;
    bool hasFacts_ = false;
};

} // namespace vantorel
