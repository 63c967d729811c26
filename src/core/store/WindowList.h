/*
 * Holds finished energy windows as a vector of shared pointers to const windows, so copying a list
 * or handing it to a reader copies only the pointers. The nested iterator wraps the vector's
 * iterator and dereferences twice, so range-for, indexing and random-access algorithms see plain
 * windows. toVector is the one path that copies the windows themselves.
 */
#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

#include "core/domain/EnergyWindow.h"

namespace vantorel {

// Completed windows as the cache holds them: shared and immutable, so a read
// of two days of windows copies pointers, not process lists. Iterates and
// indexes as `const EnergyWindow&`.
class WindowList {
public:
    using Ref = std::shared_ptr<const EnergyWindow>;

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = EnergyWindow;
        using difference_type = std::ptrdiff_t;
        using pointer = const EnergyWindow*;
        using reference = const EnergyWindow&;

        const_iterator() = default;
        explicit const_iterator(std::vector<Ref>::const_iterator it) : it_(it) {}
        // Two dereferences: the vector iterator yields a Ref, and the Ref yields the window.
        reference operator*() const { return **it_; }
        pointer operator->() const { return it_->get(); }
        // it_[n] is the Ref n places on, and the outer star reaches its window.
        reference operator[](difference_type n) const { return *it_[n]; }
        const_iterator& operator++() { ++it_; return *this; }
        const_iterator operator++(int) { auto t = *this; ++it_; return t; }
        const_iterator& operator--() { --it_; return *this; }
        const_iterator operator--(int) { auto t = *this; --it_; return t; }
        const_iterator& operator+=(difference_type n) { it_ += n; return *this; }
        const_iterator& operator-=(difference_type n) { it_ -= n; return *this; }
        friend const_iterator operator+(const_iterator a, difference_type n) { return a += n; }
        friend const_iterator operator+(difference_type n, const_iterator a) { return a += n; }
        friend const_iterator operator-(const_iterator a, difference_type n) { return a -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) { return a.it_ - b.it_; }
        friend bool operator==(const const_iterator&, const const_iterator&) = default;
        // Order and equality follow the wrapped vector iterator, so only iterators of the same
        // list can be compared.
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.it_ <=> b.it_; }

    private:
        std::vector<Ref>::const_iterator it_{};
    };

    WindowList() = default;
    // Every accessor dereferences the stored pointers, so each Ref handed in must be non-null.
    explicit WindowList(std::vector<Ref> refs) : refs_(std::move(refs)) {}

    const_iterator begin() const { return const_iterator(refs_.begin()); }
    const_iterator end() const { return const_iterator(refs_.end()); }
    std::size_t size() const { return refs_.size(); }
    bool empty() const { return refs_.empty(); }
    // There is no bounds check, as with vector indexing. front and back likewise need a non-empty
    // list.
    const EnergyWindow& operator[](std::size_t i) const { return *refs_[i]; }
    const EnergyWindow& front() const { return *refs_.front(); }
    const EnergyWindow& back() const { return *refs_.back(); }

    const std::vector<Ref>& refs() const { return refs_; }
    // A plain copy, for a caller that wants to change the windows.
    std::vector<EnergyWindow> toVector() const {
        std::vector<EnergyWindow> out;
        out.reserve(refs_.size());
        // Copies each window by value, so changes to the result never reach the shared windows.
        for (const auto& r : refs_) out.push_back(*r);
        return out;
    }

private:
    std::vector<Ref> refs_;
};

} // namespace vantorel
