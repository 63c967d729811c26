#pragma once

#include <QWidget>

#include <memory>
#include <vector>

#include "core/design/DSColor.h"
#include "core/design/DSTextStyle.h"

class QTextDocument;

namespace vantorel {

// One paragraph of text runs, each in its own colour role and text style,
// wrapping to the width it is given. Runs are inserted as plain text, so
// outside names never turn into markup.
class DSRichLine final : public QWidget {
    Q_OBJECT
public:
    struct Run {
        QString text;
        DSColor tone = DSColor::textTertiary;
        DSTextStyle style{};
        // Raises the run off the baseline, in points.
        double rise = 0;
    };

    explicit DSRichLine(QWidget* parent = nullptr);

    void setRuns(std::vector<Run> runs);
    // Leading by default; centred lines for empty states.
    void setAlignment(Qt::Alignment alignment);
    const std::vector<Run>& runs() const { return runs_; }
    QString plainText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    std::unique_ptr<QTextDocument> document(double width) const;

    std::vector<Run> runs_;
    Qt::Alignment alignment_ = Qt::AlignLeft;
};

} // namespace vantorel
