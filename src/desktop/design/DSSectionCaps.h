#pragma once

#include "desktop/design/DSLabel.h"

namespace vantorel {

// The small upper-case caption over a section, on one line.
class DSSectionCaps final : public DSLabel {
    Q_OBJECT
public:
    explicit DSSectionCaps(const QString& title, QWidget* parent = nullptr);
};

} // namespace vantorel
