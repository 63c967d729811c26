#pragma once

#include <QWidget>

#include <optional>

namespace vantorel {

class DSLabel;

// One settings line: title and optional explanation on the leading side,
// the caller's control at its natural size on the trailing side, on a
// background chosen by the tone. A disabled row takes no input: its control
// and background are dimmed, and its title steps down to the tertiary ink,
// which still reads (4.5:1) where a dimmed title would not.
class DSSettingRow final : public QWidget {
    Q_OBJECT
public:
    enum class Tone { plain, raised, attention };

    static constexpr int spacing = 10;
    static constexpr int textSpacing = 2;
    static constexpr int verticalPadding = 9;
    static constexpr int insetPadding = 12;
    static constexpr double radius = 9;
    static constexpr double attentionOpacity = 0.0784;

    DSSettingRow(const QString& title, std::optional<QString> detail, QWidget* control, Tone tone = Tone::plain,
                 bool isEnabled = true, QWidget* parent = nullptr);

    void setRowEnabled(bool enabled);
    // The explanation under the title, when the row has one.
    DSLabel* detailLabel() const { return detail_; }
    DSLabel* titleLabel() const { return title_; }
    static int horizontalPadding(Tone tone) { return tone == Tone::plain ? 0 : insetPadding; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Tone tone_;
    DSLabel* title_;
    DSLabel* detail_ = nullptr;
    QWidget* control_;
};

} // namespace vantorel
