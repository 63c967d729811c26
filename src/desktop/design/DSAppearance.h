#pragma once

#include <QObject>
#include <QPalette>

#include <optional>

namespace vantorel {

// Dark or light for the whole application. The desktop's stated preference
// wins (see PortalColorScheme); without one, the lightness of the platform
// palette's window colour decides. When the preference and the platform
// palette disagree, a palette of the preferred kind is installed, keeping
// the platform's highlight as the accent; every component resolves its
// roles from its palette and so repaints on the change.
class DSAppearance final : public QObject {
    Q_OBJECT
public:
    explicit DSAppearance(QObject* parent = nullptr);
    ~DSAppearance() override;

    bool isDark() const { return dark_; }
    // The desktop's preference: true dark, false light, none to follow the
    // palette.
    void setPreferredDark(std::optional<bool> dark);

    // A palette of the given kind with `base`'s highlight.
    static QPalette paletteFor(bool dark, const QPalette& base);

Q_SIGNALS:
    void darkChanged(bool dark);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update();

    QPalette platform_;
    std::optional<bool> preferred_;
    bool dark_ = false;
    bool installing_ = false;
};

} // namespace vantorel
