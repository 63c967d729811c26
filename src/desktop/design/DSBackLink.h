#pragma once

#include "desktop/design/DSInlineLink.h"

namespace vantorel {

// The link at the top of a drill-down page: "‹ " and the page to return to,
// announced as the page's name alone. Clicking emits clicked().
class DSBackLink final : public DSInlineLink {
    Q_OBJECT
public:
    explicit DSBackLink(const QString& title, QWidget* parent = nullptr);
};

} // namespace vantorel
