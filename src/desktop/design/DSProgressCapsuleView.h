#pragma once

#include <QWidget>

#include "core/design/DSProgressCapsule.h"

namespace vantorel {

// Draws a progress capsule as wide as offered and exactly its height. To
// assistive tools it is a progress bar from 0 to 100 whose value is the
// whole percent; its accessible name is the caller's, from the words around
// it.
class DSProgressCapsuleView final : public QWidget {
    Q_OBJECT
public:
    explicit DSProgressCapsuleView(DSProgressCapsule capsule, QWidget* parent = nullptr);

    void setCapsule(const DSProgressCapsule& capsule);
    const DSProgressCapsule& capsule() const { return capsule_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DSProgressCapsule capsule_;
};

} // namespace vantorel
