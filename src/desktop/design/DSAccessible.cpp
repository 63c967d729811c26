/*
 * Keeps an accessible value and a hidden flag as dynamic Qt properties on widgets. It installs a
 * Qt accessibility factory once per process; for any widget that carries either property, the
 * factory supplies an interface that reports the stored value as Value text and marks hidden
 * widgets invisible. setValue and setHidden install the factory before setting their property.
 * spokenText builds a composite's reading from its children's accessible names.
 */
#include "desktop/design/DSAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <mutex>

namespace vantorel {

namespace {
// Property names shared by the setters, the getters and the factory; a widget is wrapped only when
// it carries one of them.
const char* const kValueProperty = "dsAccessibleValue";
const char* const kHiddenProperty = "dsAccessibleHidden";

// Overrides only the Value text and the invisible state; everything else comes from the stock
// widget interface.
class ValuedWidget final : public QAccessibleWidget {
public:
    explicit ValuedWidget(QWidget* w) : QAccessibleWidget(w) {}
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return widget()->property(kValueProperty).toString();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        auto s = QAccessibleWidget::state();
        if (widget()->property(kHiddenProperty).toBool()) s.invisible = true;
        return s;
    }
};

// A value property counts when set at all, even to an empty string, while the hidden property
// counts only when true. nullptr lets Qt use its usual interface for every other object.
QAccessibleInterface* factory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget && (widget->property(kValueProperty).isValid() || widget->property(kHiddenProperty).toBool()))
        return new ValuedWidget(widget);
    return nullptr;
}

void installFactory() {
    static std::once_flag once;
    // std::call_once installs the factory at most once, even when several threads call the
    // setters.
    std::call_once(once, [] { QAccessible::installFactory(factory); });
}
} // namespace

void DSAccessible::setHidden(QWidget* widget) {
    installFactory();
    widget->setProperty(kHiddenProperty, true);
}

void DSAccessible::setValue(QWidget* widget, const QString& value) {
    installFactory();
    // Unchanged values are skipped. The isValid check lets a first empty string still be stored,
    // because an unset property also reads as "".
    if (widget->property(kValueProperty).toString() == value && widget->property(kValueProperty).isValid()) return;
    widget->setProperty(kValueProperty, value);
    // The change event is built and sent only while an assistive tool is using accessibility.
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(widget, value);
        QAccessible::updateAccessibility(&event);
    }
}

QString DSAccessible::value(const QWidget* widget) { return widget->property(kValueProperty).toString(); }

bool DSAccessible::isHidden(const QWidget* widget) { return widget->property(kHiddenProperty).toBool(); }

// Walks children depth-first in children() order. It skips non-widgets, parts not visible relative
// to root and hidden parts together with their subtrees. A named part adds its name and its
// subtree is not read; an unnamed part is searched further down. std::function lets the lambda
// call itself. A null root gives "".
QString DSAccessible::spokenText(const QWidget* root) {
    QStringList parts;
    const std::function<void(const QWidget*)> read = [&](const QWidget* w) {
        for (const QObject* child : w->children()) {
            const auto* part = qobject_cast<const QWidget*>(child);
            if (!part || !part->isVisibleTo(root) || isHidden(part)) continue;
            if (!part->accessibleName().isEmpty()) parts << part->accessibleName();
            else read(part);
        }
    };
    if (root) read(root);
    return parts.join(QStringLiteral(", "));
}

} // namespace vantorel
