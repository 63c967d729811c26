#pragma once

#include <QWidget>

#include <functional>
#include <vector>

class QMenu;

namespace vantorel {

// The popover's only menu, behind a gear in a small circle: settings,
// checking for updates (only with an update service), writing to support,
// and quitting. The menu is a popup of its own, so opening it leaves the
// popover open. The gear takes Tab focus and is a menu button to assistive
// tools.
class GearMenu final : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> openSettings{};
        std::function<void()> checkForUpdates{}; // none: no updates item
        std::function<void()> quit{};          // none: the program quits
    };
    // One line of the menu; an empty title is a separator. The tray item's
    // menu is made from the same lines.
    struct Entry {
        QString title;
        std::function<void()> action;
    };
    static std::vector<Entry> entries(const Actions& actions);

    static constexpr int side = 22;
    // Support's address as a "mailto:" link.
    static const char* const supportAddress;

    explicit GearMenu(Actions actions, QWidget* parent = nullptr);
    ~GearMenu() override;

    QMenu& menu() { return *menu_; }
    // Opens the mail program at support's address; nothing when the address
    // does not form a link.
    static bool writeToUs(const QString& address = QString::fromLatin1(supportAddress));

    QSize sizeHint() const override { return {side, side}; }
    // Opens the menu under the gear, as a click, Space or Return does.
    void openMenu();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Actions actions_;
    QMenu* menu_;
};

} // namespace vantorel
