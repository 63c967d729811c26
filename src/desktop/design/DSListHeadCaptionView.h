#pragma once

#include <QWidget>

#include "core/design/DSListHeadCaption.h"

namespace vantorel {

class DSLabel;

// The caption at the trailing end of a list head, on one line; over the
// rows' numbers it stands clear of their chevrons.
class DSListHeadCaptionView final : public QWidget {
    Q_OBJECT
public:
    explicit DSListHeadCaptionView(DSListHeadCaption caption, QWidget* parent = nullptr);

    const DSListHeadCaption& caption() const { return caption_; }
    DSLabel* label() const { return label_; }

private:
    DSListHeadCaption caption_;
    DSLabel* label_;
};

} // namespace vantorel
