#pragma once

#include <functional>

#include "core/design/DSWindowRow.h"
#include "desktop/design/DSWindowRowShell.h"

namespace vantorel {

class AppIconCache;
class DSAppIconView;
class DSLabel;
class DSValue;

// A statistics list row: the application's icon or a symbol, 17 points
// square, the title cut to one line with the whole title as its tooltip, an
// optional subtitle, and the value with its unit and caption at its full
// size.
class DSWindowRowView final : public DSWindowRowShell {
    Q_OBJECT
public:
    explicit DSWindowRowView(const DSWindowRow& row, std::function<void()> action = {}, QWidget* parent = nullptr,
                             AppIconCache* cache = nullptr);

    const DSWindowRow& row() const { return row_; }
    DSAppIconView* icon() const { return icon_; }
    DSLabel* title() const { return title_; }
    DSLabel* subtitle() const { return subtitle_; }
    DSValue* value() const { return value_; }
    DSLabel* valueCaption() const { return caption_; }

private:
    DSWindowRow row_;
    DSAppIconView* icon_ = nullptr;
    DSLabel* title_ = nullptr;
    DSLabel* subtitle_ = nullptr;
    DSValue* value_ = nullptr;
    DSLabel* caption_ = nullptr;
};

} // namespace vantorel
