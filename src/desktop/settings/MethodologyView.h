#pragma once

#include <QWidget>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/settings/MethodologyTopic.h"

class QVariantAnimation;

namespace vantorel {

class DSDisclosureSectionView;

// The page that explains how every figure is measured: one expandable row
// per topic, at most one open at a time, and the block of what cannot be
// measured. It stores nothing; a new page starts with the asked-for topic
// open and the limits closed.
class MethodologyView final : public QWidget {
    Q_OBJECT
public:
    // `socCountersMeasured`: the processor's energy counters could be read
    // on this machine; without them the limits say one thing more.
    explicit MethodologyView(std::optional<MethodologyTopic> topic, bool socCountersMeasured = true,
                             QWidget* parent = nullptr);

    static std::set<MethodologyTopic> availableTopics();
    static MethodologyTopic resolve(MethodologyTopic topic);
    static std::vector<std::string> limits(bool socCountersMeasured);

    // Opens the topic (closing the open one) and, on the next turn of the
    // event loop, scrolls the enclosing scroll area so that its row sits at
    // the top. A topic without a row changes nothing.
    void openTopic(MethodologyTopic topic);

    std::optional<MethodologyTopic> expanded() const { return expanded_; }
    bool isLimitsExpanded() const;
    // The row of a topic (the scroll target), or null.
    DSDisclosureSectionView* row(MethodologyTopic topic) const;
    DSDisclosureSectionView* limitsBlock() const { return limits_; }

Q_SIGNALS:
    void expandedChanged(std::optional<MethodologyTopic> topic);

private:
    void setExpanded(std::optional<MethodologyTopic> topic);
    void scrollTo(MethodologyTopic topic);

    std::optional<MethodologyTopic> expanded_;
    std::vector<std::pair<MethodologyTopic, DSDisclosureSectionView*>> rows_;
    DSDisclosureSectionView* limits_;
    QVariantAnimation* scroll_;
};

} // namespace vantorel
