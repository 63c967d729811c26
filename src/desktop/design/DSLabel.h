#pragma once

#include <QSizeF>
#include <QWidget>

#include <array>
#include <functional>
#include <limits>
#include <optional>

#include "core/design/DSColor.h"
#include "core/design/DSTextStyle.h"

namespace vantorel {

// Plain text in one text style and colour role. Every line takes exactly the
// style's line box; text wraps to as many lines as it needs unless a line
// limit is set, and the last allowed line is cut with an ellipsis. Text is
// never read as markup.
class DSLabel : public QWidget {
    Q_OBJECT
public:
    explicit DSLabel(const QString& text, const DSTextStyle& style, DSColor tone, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return text_; }
    void setStyle(const DSTextStyle& style);
    const DSTextStyle& style() const { return style_; }
    void setTone(DSColor tone);
    DSColor tone() const { return tone_; }
    // Shown upper-cased (the accessible name keeps the text as given).
    void setUpperCase(bool upper);
    // 0 for no limit.
    void setMaximumLines(int lines);
    // Changes the opacity of the drawn text (an inline link while pressed).
    void setTextOpacity(double opacity);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return maxLines_ != 1; }
    int heightForWidth(int width) const override;

    // The lines the text breaks into at a width, after the line limit.
    QStringList lines(double width) const;

    // Told, on the main thread, how wide (the widest line) and how tall (its
    // line boxes) each label draws its text: the screenshot tool checks with
    // it that every text fits its label.
    using DrawProbe = std::function<void(const DSLabel& label, QSizeF drawn)>;
    static void setDrawProbe(DrawProbe probe);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    static DrawProbe& drawProbe();
    QString shown() const;
    QStringList layoutLines(double width) const;
    void updatePolicy();
    // Drops the lines kept for the last width.
    void relayout();

    QString text_;
    DSTextStyle style_;
    DSColor tone_;
    bool upper_ = false;
    int maxLines_ = 0;
    double opacity_ = 1;
    // The lines of the last few widths asked for: a list repaints its rows
    // far more often than their texts or widths change, and a layout asks
    // the height at several widths before it settles on one.
    struct Laid {
        // No width equals NaN: an empty slot matches nothing.
        double width = std::numeric_limits<double>::quiet_NaN();
        QStringList lines;
    };
    mutable std::array<Laid, 4> laid_{};
    mutable std::size_t nextLaid_ = 0;
};

} // namespace vantorel
