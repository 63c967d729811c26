#pragma once

#include <QWidget>

#include <functional>
#include <optional>

#include "core/design/DSAppRow.h"
#include "core/design/DSWindowRow.h"

class QVariantAnimation;

namespace vantorel {

// The frame of a statistics list row: leading and trailing content, the
// chevron column, 12 points of side padding, at least 49 points high. A row
// with an action highlights under the pointer and runs it on a click
// anywhere inside; a row without one never highlights. Session and gap rows
// reuse it with their own content. A row with an action takes Tab focus,
// shows the focus ring, and is a button to assistive tools: named by what
// its leading content reads, valued by its trailing content.
class DSWindowRowShell : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::function<void()> action{};
        std::optional<DSAppRow::Disclosure> disclosure{};
        bool reservesChevron = true;
        // How the columns line up vertically.
        Qt::Alignment alignment = Qt::AlignVCenter;
    };

    DSWindowRowShell(QWidget* leading, QWidget* trailing, Options options, QWidget* parent = nullptr);

    DSWindowRow::Chevron chevron() const { return chevron_; }
    // 1 with an action or a disclosure; 0 when the column only keeps space.
    double chevronOpacity() const;
    bool hasAction() const { return static_cast<bool>(action_); }
    // Runs the action, if the row has one.
    void trigger();
    bool isHovered() const { return hovered_; }
    // The hover fill's strength now, 0 to 1 (it follows the micro motion).
    double hoverFill() const { return fill_; }
    QWidget* leading() const { return leading_; }
    QWidget* trailing() const { return trailing_; }
    QVariantAnimation* hoverMotion() const { return motion_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setHovered(bool hovered);

    QWidget* leading_;
    QWidget* trailing_;
    QWidget* chevronColumn_ = nullptr;
    std::function<void()> action_;
    DSWindowRow::Chevron chevron_;
    bool hovered_ = false;
    double fill_ = 0;
    double fillFrom_ = 0;
    QVariantAnimation* motion_;
};

} // namespace vantorel
