#pragma once

class QBoxLayout;
class QWidget;

namespace vantorel {

// The frame of a statistics page and of a settings tab body: the page
// margins, full width, content at the leading edge.
struct DSWindowPage {
    static void apply(QBoxLayout* layout);
};

} // namespace vantorel
