#pragma once

#include <QWidget>

namespace vantorel {

class DSLabel;

// A short explanatory paragraph in a quiet card as wide as offered; the text
// wraps and grows the card, never cut short.
class DSExplainCard final : public QWidget {
    Q_OBJECT
public:
    explicit DSExplainCard(const QString& text, QWidget* parent = nullptr);

    DSLabel* label() const { return label_; }

private:
    DSLabel* label_;
};

} // namespace vantorel
