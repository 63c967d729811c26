/*
 * Implements the gear button and its menu. The constructor fills a QMenu from entries(), and a
 * left click, Space, Return, Enter or the accessible show-menu action pops it up under the gear.
 * An accessibility factory, installed once per process, gives the gear a menu-button interface
 * with that extra action. The gear paints itself as a filled circle with a gear glyph, plus a
 * focus ring while it has focus.
 */
#include "desktop/platform/QtText.h"
#include "desktop/popover/GearMenu.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

#include <mutex>

#include "core/text/Strings.h"
#include "desktop/design/DSColorResolver.h"
#include "desktop/design/DSFocusRing.h"
#include "desktop/design/DSGlyph.h"

namespace vantorel {

// writeToUs checks this string before it is used.
const char* const GearMenu::supportAddress = "mailto:support@vantorel.app";

namespace {
// A button that opens a menu, to assistive tools.
class GearAccessible final : public QAccessibleWidget {
public:
    explicit GearAccessible(GearMenu* gear) : QAccessibleWidget(gear, QAccessible::ButtonMenu) {}
    // The show-menu action is listed first, ahead of the widget's own actions.
    QStringList actionNames() const override { return QStringList{showMenuAction()} + QAccessibleWidget::actionNames(); }
    void doAction(const QString& name) override {
        // Only that action is handled here; any other goes to the base class.
        if (name == showMenuAction()) static_cast<GearMenu*>(widget())->openMenu();
        else QAccessibleWidget::doAction(name);
    }
};

QAccessibleInterface* gearFactory(const QString& className, QObject* object) {
    // Answers only for the gear's class name as the meta-object reports it, with its namespace,
    // and only for a widget. The null result leaves every other object to other factories.
    if (className != QLatin1String("vantorel::GearMenu") || !object || !object->isWidgetType()) return nullptr;
    return new GearAccessible(static_cast<GearMenu*>(object));
}
} // namespace

GearMenu::GearMenu(Actions actions, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)), menu_(new QMenu(this)) {
    // Before anything could ask for the gear's interface and have it cached.
    static std::once_flag once;
    // call_once keeps further gears from installing the factory again.
    std::call_once(once, [] { QAccessible::installFactory(gearFactory); });
    setFixedSize(side, side);
    // Tab focus only, so a mouse click does not take focus.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(q(Strings::menuSettings()));
    for (const Entry& entry : entries(actions_)) {
        // An empty title adds a separator. Any other entry calls its action with this widget as
        // context, so the connection ends with the gear.
        if (entry.title.isEmpty()) menu_->addSeparator();
        else menu_->addAction(entry.title, this, entry.action);
    }
}

std::vector<GearMenu::Entry> GearMenu::entries(const Actions& actions) {
    std::vector<Entry> list;
    // Settings always appears; its wrapper tolerates an empty action.
    list.push_back({q(Strings::menuSettings()), [open = actions.openSettings] {
                        if (open) open();
                    }});
    // The updates entry is added only with an action. Without it, the menu has four lines:
    // settings, contact, separator, quit.
    if (actions.checkForUpdates) list.push_back({q(Strings::menuCheckUpdates()), actions.checkForUpdates});
    // Uses the default support address; the result is dropped.
    list.push_back({q(Strings::settingsContactTitle()), [] { writeToUs(); }});
    list.push_back({});
    // With no quit action, the entry quits the application itself.
    list.push_back({q(Strings::menuQuit()), [quit = actions.quit] {
                        if (quit) quit();
                        else QCoreApplication::quit();
                    }});
    return list;
}

GearMenu::~GearMenu() = default;

bool GearMenu::writeToUs(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    // StrictMode rejects malformed input. The link must also use the mailto scheme and carry a
    // path, the address part; otherwise nothing opens and false is returned.
    if (!url.isValid() || url.scheme() != QLatin1String("mailto") || url.path().isEmpty()) return false;
    return QDesktopServices::openUrl(url);
}

// The menu's top-left corner goes to the gear's bottom-left corner, in screen coordinates.
void GearMenu::openMenu() { menu_->popup(mapToGlobal(QPoint(0, height()))); }

void GearMenu::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(DSColorResolver::color(DSColor::fillTrack, palette()));
    p.drawEllipse(QRectF(0, 0, side, side));
    const double glyph = 12;
    // The 12-pixel glyph box is centred: with side 22 it starts at (5, 5).
    const QRectF box((side - glyph) / 2, (side - glyph) / 2, glyph, glyph);
    DSGlyph::paint(p, box, QStringLiteral("gearshape.fill"), DSGlyphSize::small,
                   DSColorResolver::color(DSColor::textSecondary, palette()));
    if (hasFocus()) {
        QPainterPath ring;
        ring.addEllipse(QRectF(0, 0, side, side));
        DSFocusRing::paint(p, ring, palette());
    }
}

void GearMenu::mousePressEvent(QMouseEvent* event) {
    // Only the left button opens the menu; other buttons are ignored and not passed on.
    if (event->button() == Qt::LeftButton) openMenu();
}

void GearMenu::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        openMenu();
        return;
    }
    // Other keys go to QWidget, so focus movement with Tab still works.
    QWidget::keyPressEvent(event);
}

} // namespace vantorel
