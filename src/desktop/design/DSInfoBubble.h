#pragma once

#include <QWidget>

namespace vantorel {

class DSLabel;

// The explanation behind an info dot, in a raised rounded bubble. It never
// takes the pointer: whatever lies under it stays hoverable and clickable.
class DSInfoBubble final : public QWidget {
    Q_OBJECT
public:
    explicit DSInfoBubble(const QString& text, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;
    // The height the bubble takes at a width.
    int heightAt(int width) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DSLabel* label_;
};

} // namespace vantorel
