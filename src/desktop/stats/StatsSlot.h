#pragma once

#include <QWidget>

#include <any>
#include <utility>

namespace vantorel {

// One place on a statistics page whose content is built from a key: the
// content is built again only when the key differs from the one it was built
// from, so a snapshot that changes nothing there leaves it (and the keyboard
// focus inside it) alone. Without content the slot is hidden and takes no
// room in its column.
class StatsSlot final : public QWidget {
    Q_OBJECT
public:
    explicit StatsSlot(QWidget* parent = nullptr);

    // `build` returns the new content, or nullptr for none. True when built.
    template <class Key, class Build>
    bool show(const Key& key, Build&& build) {
        if (const auto* old = std::any_cast<Key>(&key_); old && *old == key) return false;
        key_ = key;
        setContent(std::forward<Build>(build)());
        return true;
    }
    // No content, and no key: the next show builds.
    void clear();
    QWidget* content() const { return content_; }

private:
    void setContent(QWidget* content);

    std::any key_;
    QWidget* content_ = nullptr;
};

} // namespace vantorel
