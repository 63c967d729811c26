#pragma once

#include <QWidget>

class QAbstractButton;
class QVariantAnimation;

namespace vantorel {

class DSLabel;

// A titled section whose header row opens and closes its content: the
// chevron turns a quarter and the content slides down from under the header
// while it fades in (and back). The section clips, so nothing sliding ever
// draws outside it.
class DSDisclosureSectionView final : public QWidget {
    Q_OBJECT
public:
    DSDisclosureSectionView(const QString& title, bool isExpanded, QWidget* content, QWidget* parent = nullptr);
    // A section with a header of the caller's own, which draws its chevron
    // from progress(); a header whose height depends on its width (a title
    // that wraps) gets the height it needs. It has no titleLabel().
    DSDisclosureSectionView(QAbstractButton* header, bool isExpanded, QWidget* content, QWidget* parent = nullptr);

    bool isExpanded() const { return expanded_; }
    // Animated; the signal reports a change the user made as well as this one.
    void setExpanded(bool expanded);
    QAbstractButton* header() const { return header_; }
    DSLabel* titleLabel() const { return title_; }
    QWidget* content() const { return content_; }
    // 0 collapsed, 1 expanded; between while moving.
    double progress() const { return progress_; }
    double chevronAngle() const { return 90 * progress_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void expandedChanged(bool expanded);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setUp();
    void place();
    int headerHeight() const;
    int contentHeight() const;

    bool expanded_;
    double progress_;
    double from_ = 0;
    double to_ = 0;
    QAbstractButton* header_;
    DSLabel* title_ = nullptr;
    // Clips the content while it slides in under the header.
    QWidget* viewport_;
    QWidget* content_;
    QVariantAnimation* animation_;
};

} // namespace vantorel
