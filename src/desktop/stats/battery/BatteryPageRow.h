#pragma once

#include <QAbstractButton>
#include <QString>

namespace vantorel {

class DSLabel;

// One row of the battery tab's list: a symbol, the title, a short value and
// a chevron; the whole row is the button.
class BatteryPageRow final : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int height = 36;
    static constexpr int horizontalPadding = 12;
    static constexpr int iconSpacing = 8;
    // Where the title starts: the separators of a list of these rows start there too.
    static constexpr int titleInset = horizontalPadding + 12 + iconSpacing;

    BatteryPageRow(const QString& symbol, const QString& title, const QString& value, QWidget* parent = nullptr);

    QString value() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    DSLabel* title_;
    DSLabel* value_;
    bool hovered_ = false;
};

} // namespace vantorel
