#pragma once

#include <QWidget>

#include <functional>

#include "core/design/DSPowerGroup.h"

class QVariantAnimation;

namespace vantorel {

class DSAppListView;
class DSDisclosureGroupView;

// An expandable group row over the caller's content. The caller holds the
// expansion flag: a click runs `onToggle`, and the caller answers with
// `setGroup`; an answer given inside `onToggle` opens or closes the content
// with the height motion.
class DSPowerGroupView final : public QWidget {
    Q_OBJECT
public:
    DSPowerGroupView(DSPowerGroup group, std::function<void()> onToggle, QWidget* content = nullptr,
                     QWidget* parent = nullptr);

    void setGroup(const DSPowerGroup& group);
    const DSPowerGroup& group() const { return group_; }

    DSAppListView* head() const { return head_; }
    DSDisclosureGroupView* disclosure() const { return disclosure_; }
    QWidget* content() const { return content_; }
    // The opening or closing of the content, while it runs.
    QVariantAnimation* heightMotion() const { return motion_; }

private:
    void apply(bool animate);

    DSPowerGroup group_;
    std::function<void()> onToggle_;
    QWidget* content_;
    DSAppListView* head_;
    DSDisclosureGroupView* disclosure_;
    QVariantAnimation* motion_;
    bool toggling_ = false;
    bool reloadPending_ = false;
};

} // namespace vantorel
