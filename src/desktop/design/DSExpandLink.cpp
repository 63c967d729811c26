/*
 * Labels a link that expands or collapses a shortened list, rebuilding the text whenever the flag
 * or the total changes. A click flips the flag and then emits the signal; calling setExpanded() or
 * setTotal() changes the label without emitting anything.
 */
#include "desktop/design/DSExpandLink.h"

#include "core/text/Strings.h"

namespace vantorel {

DSExpandLink::DSExpandLink(int total, bool isExpanded, QWidget* parent)
    : DSInlineLink(QString(), DSColor::accent, parent), total_(total), expanded_(isExpanded) {
    relabel();
    // The signal is emitted here and not in setExpanded, so only clicks report a change.
    connect(this, &QAbstractButton::clicked, this, [this] {
        setExpanded(!expanded_);
        Q_EMIT expandedChanged(expanded_);
    });
}

void DSExpandLink::setExpanded(bool expanded) {
    if (expanded == expanded_) return;
    expanded_ = expanded;
    relabel();
}

void DSExpandLink::setTotal(int total) {
    if (total == total_) return;
    total_ = total;
    // Relabels even while expanded, though only the collapsed label shows the total.
    relabel();
}

void DSExpandLink::relabel() {
    const std::string label = expanded_ ? Strings::statsShowFewer() : Strings::statsShowAll(total_);
    setText(QString::fromStdString(label));
    // The accessible name follows the label; updateGeometry() is needed because the two labels
    // differ in length.
    setAccessibleName(text());
    updateGeometry();
    update();
}

} // namespace vantorel
