#pragma once

#include <QFont>

#include "core/viewmodel/TextWidth.h"

namespace vantorel {

// Widths of the popover header's facts line, in the footnote style's font.
class FontTextWidth final : public TextWidth {
public:
    FontTextWidth();
    double width(const std::string& text) const override;

private:
    QFont font_;
};

} // namespace vantorel
