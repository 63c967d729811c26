#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel {

using Bytes = std::vector<std::uint8_t>;

std::string base64Encode(const Bytes& data);
// Standard alphabet with padding; anything else gives no value.
std::optional<Bytes> base64Decode(std::string_view text);

} // namespace vantorel
