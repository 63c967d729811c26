/*
 * Builds a statistics row's widgets from a DSWindowRow and hands them to the DSWindowRowShell
 * base. leadingOf makes the icon and text column and trailingOf makes the value stack; both run
 * before the base constructor, so they produce parentless widgets that the shell adopts. The
 * constructor then finds the built children again by type and by the object names the builders set
 * ("title", "subtitle", "caption"). A child that was not built leaves its pointer null.
 */
#include "desktop/design/DSWindowRowView.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/design/DSText.h"
#include "desktop/design/DSAppIconView.h"
#include "desktop/design/DSLabel.h"
#include "desktop/design/DSValue.h"
#include "desktop/platform/PlainText.h"

namespace vantorel {

namespace {

// The icon is added only when the row asks for it; without one, the constructor's findChild leaves
// icon_ null.
QWidget* leadingOf(const DSWindowRow& row, AppIconCache* cache) {
    auto* leading = new QWidget;
    auto* columns = new QHBoxLayout(leading);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(static_cast<int>(DSWindowRow::spacing));
    if (row.showsIcon) {
        // No symbol tint: a symbol takes the icon's default colour.
        auto* icon = new DSAppIconView({.source = row.icon, .size = DSWindowRow::iconSize}, leading, cache);
        columns->addWidget(icon, 0, Qt::AlignVCenter);
    }
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(0);
    const QString title = QString::fromStdString(row.title);
    auto* label = new DSLabel(title, DSText::windowRow, DSColor::textPrimary, leading);
    label->setObjectName(QStringLiteral("title"));
    label->setMaximumLines(1);
    // The label is cut to one line, so the tooltip is where the whole title can still be read.
    label->setToolTip(PlainText::toolTip(title));
    texts->addWidget(label);
    if (row.subtitle) {
        auto* sub = new DSLabel(QString::fromStdString(*row.subtitle), DSText::footnote, DSColor::textTertiary, leading);
        sub->setObjectName(QStringLiteral("subtitle"));
        sub->setMaximumLines(1);
        texts->addWidget(sub);
    }
    // Stretch factor 1 gives the text column all the width the icon does not take.
    columns->addLayout(texts, 1);
    return leading;
}

// The value and the optional caption stack right-aligned, so their right edges meet the chevron
// column.
QWidget* trailingOf(const DSWindowRow& row) {
    auto* trailing = new QWidget;
    auto* stack = new QVBoxLayout(trailing);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    std::optional<QString> unit;
    if (row.unit) unit = QString::fromStdString(*row.unit);
    auto* value = new DSValue({.number = QString::fromStdString(row.value),
                               .unit = unit,
                               .style = DSText::windowMetric,
                               .role = row.valueRole,
                               .countsDown = false},
                              trailing);
    stack->addWidget(value, 0, Qt::AlignRight);
    if (row.valueCaption) {
        auto* caption =
            new DSLabel(QString::fromStdString(*row.valueCaption), DSText::footnote, DSColor::textTertiary, trailing);
        caption->setObjectName(QStringLiteral("caption"));
        caption->setMaximumLines(1);
        // With a Fixed policy the caption keeps its size hint instead of being squeezed by the
        // layout.
        caption->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        stack->addWidget(caption, 0, Qt::AlignRight);
    }
    return trailing;
}

} // namespace

// row_ keeps a copy of the row, so the caller's DSWindowRow need not outlive the view.
DSWindowRowView::DSWindowRowView(const DSWindowRow& row, std::function<void()> action, QWidget* parent,
                                 AppIconCache* cache)
    : DSWindowRowShell(leadingOf(row, cache), trailingOf(row),
                       {.action = std::move(action), .disclosure = row.disclosure, .reservesChevron = row.reservesChevron},
                       parent),
      row_(row) {
    // findChild searches recursively, and the builders create at most one icon and one DSValue, so
    // a lookup by type alone is unambiguous; labels are told apart by object name.
    icon_ = leading()->findChild<DSAppIconView*>();
    title_ = leading()->findChild<DSLabel*>(QStringLiteral("title"));
    subtitle_ = leading()->findChild<DSLabel*>(QStringLiteral("subtitle"));
    value_ = trailing()->findChild<DSValue*>();
    caption_ = trailing()->findChild<DSLabel*>(QStringLiteral("caption"));
}

} // namespace vantorel
