#pragma once

#include <QVBoxLayout>

#include <functional>
#include <utility>

#include "desktop/stats/StatsPageView.h"
#include "desktop/stats/StatsSlot.h"

namespace vantorel {

// A page drawn whole from what it shows: a snapshot that leaves its key
// as it was leaves the page as it is; one that changes it draws the page
// again in the same place, keeping the scroll position.
template <class Key>
class KeyedPageView final : public StatsPageView {
public:
    using KeyOf = std::function<Key(const Inputs&)>;
    using Build = std::function<QWidget*(const Inputs&)>;

    KeyedPageView(KeyOf keyOf, Build build, QWidget* parent = nullptr)
        : StatsPageView(parent), keyOf_(std::move(keyOf)), build_(std::move(build)), slot_(new StatsSlot) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(slot_);
    }

    void apply(const Inputs& inputs) override {
        slot_->show(keyOf_(inputs), [&] { return build_(inputs); });
    }
    QWidget* content() const { return slot_->content(); }

private:
    KeyOf keyOf_;
    Build build_;
    StatsSlot* slot_;
};

} // namespace vantorel
