#pragma once

#include "desktop/design/DSButton.h"

namespace vantorel {

// An inline text link: its label in the subheadline style, semibold, in the
// tone's colour, dimmed while pressed.
class DSInlineLink : public DSButton {
    Q_OBJECT
public:
    static constexpr double pressedOpacity = 0.549;

    explicit DSInlineLink(const QString& label, DSColor tone = DSColor::accent, QWidget* parent = nullptr);

    double labelOpacity() const { return contentOpacity(); }
};

} // namespace vantorel
