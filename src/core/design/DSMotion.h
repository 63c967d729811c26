#pragma once

namespace vantorel {

// The four animations. Eased tokens run for `duration` seconds along a cubic
// Bézier; springs settle on their own time, found from their response and
// damping.
struct DSMotion {
    enum class Kind { easeOut, easeInOut, spring };

    Kind kind = Kind::easeOut;
    double duration = 0;  // seconds; eased tokens only
    double response = 0;  // seconds of one undamped period; springs only
    double damping = 1;   // damping fraction; springs only

    static const DSMotion micro;
    static const DSMotion content;
    static const DSMotion screen;
    static const DSMotion height;

    // How long the animation runs, in seconds: a spring until it stays within
    // a thousandth of its target.
    double settleDuration() const;
    // The animated value (0 at the start, 1 at the end; a spring may pass 1)
    // at `t`, the share 0–1 of `settleDuration()`. Exactly 0 and 1 at the ends.
    double progress(double t) const;

    bool operator==(const DSMotion&) const = default;
};

} // namespace vantorel
