#pragma once

#include <QWidget>

namespace vantorel {

// A head and its content stacked as one block: a list in the head squares
// its bottom corners while the content is attached, and a list in the
// content always squares its top corners.
class DSDisclosureGroupView final : public QWidget {
    Q_OBJECT
public:
    DSDisclosureGroupView(bool isAttached, QWidget* head, QWidget* content, QWidget* parent = nullptr);

    void setAttached(bool attached);
    bool isAttached() const { return attached_; }
    QWidget* head() const { return head_; }
    QWidget* content() const { return content_; }

private:
    bool attached_;
    QWidget* head_;
    QWidget* content_;
};

} // namespace vantorel
