#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace vantorel {

struct ProcessEnergy;

// Reads a window's stored process list without building a JSON tree: the
// cache warms from thousands of these at start-up. Gives nothing where the
// text is not the plain form the store writes; the general decoder then
// decides, so both accept and refuse exactly the same lists.
std::optional<std::vector<ProcessEnergy>> decodeFastColumn(std::string_view text, std::vector<ProcessEnergy>*);

} // namespace vantorel
