#pragma once

#include <QWidget>

#include "core/viewmodel/PopoverNotice.h"

namespace vantorel {

// A notice as a card: the label in section capitals in the tone's colour,
// the title, the detail and the actions in their order, then the foot link
// under the card when there is one.
class PopoverNoticeView final : public QWidget {
    Q_OBJECT
public:
    explicit PopoverNoticeView(PopoverNotice notice, QWidget* parent = nullptr);

    const PopoverNotice& notice() const { return notice_; }

private:
    PopoverNotice notice_;
};

} // namespace vantorel
