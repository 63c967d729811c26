#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

namespace vantorel {

// A text argument of a catalog text ("%@"). Callers mostly pass texts they
// already formatted; an integer is shown as plain decimal digits, no grouping.
// Holds a view: the argument must outlive the call, as any temporary does.
class TextArg {
public:
    TextArg(std::string_view text) : text_(text) {}
    TextArg(const std::string& text) : text_(text) {}
    TextArg(const char* text) : text_(text ? std::string_view(text) : std::string_view()) {}
    template <std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, char>)
    TextArg(T value) : isInteger_(true), integer_(static_cast<std::int64_t>(value)) {}

    bool isInteger() const { return isInteger_; }
    std::string_view text() const { return text_; }
    std::int64_t integer() const { return integer_; }

private:
    std::string_view text_;
    bool isInteger_ = false;
    std::int64_t integer_ = 0;
};

} // namespace vantorel
