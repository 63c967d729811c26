#pragma once

#include <QWidget>

#include <optional>

namespace vantorel {

class DSRichLine;

// Fills a page or section with nothing to show yet: a large muted symbol, a
// title, an optional detail line and an optional action, centred.
class DSEmptyState final : public QWidget {
    Q_OBJECT
public:
    DSEmptyState(const QString& symbol, const QString& title, std::optional<QString> detail = std::nullopt,
                 QWidget* action = nullptr, QWidget* parent = nullptr);

    DSRichLine* title() const { return title_; }
    DSRichLine* detail() const { return detail_; }

private:
    DSRichLine* title_;
    DSRichLine* detail_ = nullptr;
};

} // namespace vantorel
