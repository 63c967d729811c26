#pragma once

#include <functional>

#include "core/design/DSWindowRow.h"
#include "desktop/design/DSWindowRowShell.h"

namespace vantorel {

class DSLabel;
class DSValue;

// A statistics list row: the icon the caller hands in (17 points square),
// the title cut to one line with the whole title as its tooltip, an optional
// subtitle, and the value with its unit and caption at its full size.
class DSWindowRowView final : public DSWindowRowShell {
    Q_OBJECT
public:
    DSWindowRowView(const DSWindowRow& row, QWidget* icon = nullptr, std::function<void()> action = {},
                    QWidget* parent = nullptr);

    const DSWindowRow& row() const { return row_; }
    DSLabel* title() const { return title_; }
    DSLabel* subtitle() const { return subtitle_; }
    DSValue* value() const { return value_; }
    DSLabel* valueCaption() const { return caption_; }

private:
    DSWindowRow row_;
    DSLabel* title_ = nullptr;
    DSLabel* subtitle_ = nullptr;
    DSValue* value_ = nullptr;
    DSLabel* caption_ = nullptr;
};

} // namespace vantorel
