#pragma once

#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace vantorel {

// Settings rows stacked under an optional caption.
class DSSettingsGroup final : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 4;
    static constexpr int belowTitle = 2;

    explicit DSSettingsGroup(std::optional<QString> title, QWidget* parent = nullptr);

    void addRow(QWidget* row);

private:
    QVBoxLayout* column_;
};

} // namespace vantorel
