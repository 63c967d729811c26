/*
 * Picks light or dark for the whole application and installs a matching palette. It keeps the
 * platform's palette, taken at construction and again after every application palette change it
 * did not cause itself. update() merges that palette with the optional preference, installs either
 * the platform palette or one from paletteFor, and emits darkChanged when the outcome flips. The
 * constructor only records the platform's darkness, so nothing is installed until a preference is
 * set or the platform palette changes.
 */
#include "desktop/design/DSAppearance.h"

#include <QApplication>
#include <QEvent>

#include "desktop/design/DSColorResolver.h"

namespace vantorel {

DSAppearance::DSAppearance(QObject* parent) : QObject(parent), platform_(QApplication::palette()) {
    dark_ = DSColorResolver::isDark(platform_);
    qApp->installEventFilter(this);
}

DSAppearance::~DSAppearance() {
    // qApp may already be gone when this object is destroyed.
    if (qApp) qApp->removeEventFilter(this);
}

// Only Highlight and HighlightedText come from base, copied for each colour group, so the
// platform's accent survives the switch.
QPalette DSAppearance::paletteFor(bool dark, const QPalette& base) {
    const QColor window = DSColorResolver::referenceWindow(dark);
    const QColor surface = dark ? QColor(30, 30, 32) : QColor(255, 255, 255);
    const QColor text = dark ? QColor(235, 235, 238) : QColor(28, 28, 30);
    const QColor button = dark ? QColor(58, 58, 62) : QColor(250, 250, 252);
    // Qt derives the remaining roles from the button and window colours; the lines that follow
    // override the ones that matter here.
    QPalette p(button, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Base, surface);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::ToolTipBase, surface);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, dark ? QColor(140, 140, 146) : QColor(130, 130, 136));
    p.setColor(QPalette::Disabled, QPalette::WindowText, dark ? QColor(120, 120, 126) : QColor(150, 150, 156));
    p.setColor(QPalette::Disabled, QPalette::Text, dark ? QColor(120, 120, 126) : QColor(150, 150, 156));
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Highlight, base.color(group, QPalette::Highlight));
        p.setColor(group, QPalette::HighlightedText, base.color(group, QPalette::HighlightedText));
    }
    return p;
}

void DSAppearance::setPreferredDark(std::optional<bool> dark) {
    // A repeated preference does no work; nullopt goes back to following the platform.
    if (preferred_ == dark) return;
    preferred_ = dark;
    update();
}

bool DSAppearance::eventFilter(QObject* watched, QEvent* event) {
    // The platform theme may change its own palette (a new theme, a new
    // accent); keep it as the fallback and the source of the accent.
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange && !installing_) {
        platform_ = QApplication::palette();
        update();
    }
    return QObject::eventFilter(watched, event);
}

void DSAppearance::update() {
    const bool platformDark = DSColorResolver::isDark(platform_);
    const bool dark = preferred_.value_or(platformDark);
    // When the wanted kind matches the platform, the platform palette is used as it is, which also
    // undoes an earlier override. A dark preference over a light platform installs
    // paletteFor(true, platform_).
    const QPalette wanted = dark == platformDark ? platform_ : paletteFor(dark, platform_);
    // Compares first so that an equal palette causes no palette-change event.
    if (QApplication::palette() != wanted) {
        installing_ = true;
        QApplication::setPalette(wanted);
        installing_ = false;
    }
    if (dark != dark_) {
        dark_ = dark;
        Q_EMIT darkChanged(dark);
    }
}

} // namespace vantorel
