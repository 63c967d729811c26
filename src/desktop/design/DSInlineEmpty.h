#pragma once

#include "desktop/design/DSLabel.h"

namespace vantorel {

// The paragraph shown where a list or chart has nothing to show yet; it
// wraps within the width offered.
class DSInlineEmpty final : public DSLabel {
    Q_OBJECT
public:
    explicit DSInlineEmpty(const QString& text, QWidget* parent = nullptr);
};

} // namespace vantorel
