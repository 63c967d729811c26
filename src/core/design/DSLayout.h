#pragma once

namespace vantorel {

// Page frame and shared measures, in points.
struct DSLayout {
    // The frame of a statistics page and of a settings tab body.
    static constexpr double pageTop = 14;
    static constexpr double pageLeading = 16;
    static constexpr double pageBottom = 18;
    static constexpr double pageTrailing = 16;

    // A disabled control or row is drawn at this opacity and takes no input.
    static constexpr double disabledOpacity = 0.45;
    // The border of cards, inside their edge.
    static constexpr double hairline = 0.5;
};

} // namespace vantorel
