#pragma once

#include "desktop/design/DSInlineLink.h"

namespace vantorel {

// The link under a shortened list: "Show all (n) ›" or "Show fewer". A click
// flips the flag and reports it; the list decides whether the link shows.
class DSExpandLink final : public DSInlineLink {
    Q_OBJECT
public:
    DSExpandLink(int total, bool isExpanded, QWidget* parent = nullptr);

    bool isExpanded() const { return expanded_; }
    void setExpanded(bool expanded);
    void setTotal(int total);

Q_SIGNALS:
    void expandedChanged(bool expanded);

private:
    void relabel();

    int total_;
    bool expanded_;
};

} // namespace vantorel
