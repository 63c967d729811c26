#pragma once

#include <QWidget>

class QVBoxLayout;

namespace vantorel {

// A raised panel of rows with a hairline between neighbours, inset from the
// leading edge.
class BatteryRowList final : public QWidget {
    Q_OBJECT
public:
    static constexpr int radius = 10;

    explicit BatteryRowList(int separatorInset, QWidget* parent = nullptr);

    void addRow(QWidget* row);
    int rowCount() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* column_;
    int separatorInset_;
};

} // namespace vantorel
