/*
 * Builds a fixed-width notice widget once, in its constructor, from a PopoverNotice. The widget
 * holds a raised card with the tone-coloured section-capitals label, the title drawn as coloured
 * runs, an optional detail and a row of action buttons, with an optional foot link laid out
 * beneath the card. Nothing here changes the layout after construction; the widget keeps the
 * notice only so notice() can return it. Each button's click calls the handler captured when the
 * button was made, and an empty handler makes the click do nothing.
 */
#include "desktop/platform/QtText.h"
#include "desktop/popover/PopoverNoticeView.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/design/DSText.h"
#include "desktop/design/DSButton.h"
#include "desktop/design/DSCard.h"
#include "desktop/design/DSLabel.h"
#include "desktop/design/DSRichLine.h"
#include "desktop/design/DSSectionCaps.h"

namespace vantorel {

namespace {
// Maps the notice's tone to a design colour; the return after the switch covers a value outside
// the three named tones and falls back to the neutral secondary colour.
DSColor toneColour(PopoverNotice::Tone tone) {
    switch (tone) {
    case PopoverNotice::Tone::neutral: return DSColor::textSecondary;
    case PopoverNotice::Tone::attention: return DSColor::attention;
    case PopoverNotice::Tone::gain: return DSColor::gain;
    }
    return DSColor::textSecondary;
}
} // namespace

PopoverNoticeView::PopoverNoticeView(PopoverNotice notice, QWidget* parent)
    : QWidget(parent), notice_(std::move(notice)) {
    // The notice's width is a double and the cast truncates it, so 320.7 gives a fixed width of
    // 320.
    setFixedWidth(static_cast<int>(notice_.width));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 10, 10, 10);
    outer->setSpacing(10);

    auto* card = new DSCard(DSCard::Emphasis::raised, 12, 12);
    card->contentLayout()->setContentsMargins(12, 11, 12, 11);
    card->contentLayout()->setSpacing(0);
    auto* label = new DSSectionCaps(q(notice_.label));
    label->setTone(toneColour(notice_.labelTone));
    card->contentLayout()->addWidget(label);
    card->contentLayout()->addSpacing(6);
    // The highlight (a duration given back) is drawn in the gain colour at its first occurrence.
    auto* title = new DSRichLine;
    // Every title run gets the same semibold body font; only its colour follows the run's
    // highlighted flag.
    std::vector<DSRichLine::Run> runs;
    for (const auto& run : notice_.titleRuns())
        runs.push_back({q(run.text), run.highlighted ? DSColor::gain : DSColor::textPrimary,
                        DSText::body.withWeight(DSFontWeight::semibold)});
    title->setRuns(std::move(runs));
    card->contentLayout()->addWidget(title);
    if (notice_.detail) {
        card->contentLayout()->addSpacing(5);
        auto* detail = new DSLabel(q(*notice_.detail), DSText::subheadline, DSColor::textSecondary);
        detail->setMaximumLines(0);
        card->contentLayout()->addWidget(detail);
    }
    if (!notice_.actions.empty()) {
        card->contentLayout()->addSpacing(9);
        auto* row = new QHBoxLayout;
        row->setSpacing(9);
        for (const auto& action : notice_.actions) {
            // A non-link action always gets the compact button, whatever isDestructive says; only
            // a link chooses between the destructive and the accent inline styles.
            const auto style = !action.isLink          ? DSButtonStyle::dsCompact()
                               : action.isDestructive ? DSButtonStyle::dsInlineDestructive()
                                                      : DSButtonStyle::dsInlineAccent();
            auto* button = new DSButton(q(action.title), style);
            // The handler is captured by value, so the button keeps its own copy of the
            // std::function, which is tested before it is called.
            connect(button, &DSButton::clicked, this, [handler = action.handler] {
                if (handler) handler();
            });
            row->addWidget(button);
        }
        // The trailing stretch keeps the buttons packed at the left of the row.
        row->addStretch();
        card->contentLayout()->addLayout(row);
    }
    outer->addWidget(card);

    // The foot link goes into the outer layout, below the card rather than inside it, inset three
    // pixels on each side.
    if (notice_.footLink) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(3, 0, 3, 0);
        row->setSpacing(8);
        auto* link = new DSButton(q(notice_.footLink->title), DSButtonStyle::dsInlineAccent());
        connect(link, &DSButton::clicked, this, [handler = notice_.footLink->handler] {
            if (handler) handler();
        });
        row->addWidget(link);
        row->addStretch();
        outer->addLayout(row);
    }
}

} // namespace vantorel
