#pragma once

namespace vantorel {

// How a list block meets its neighbours: `above` continues a block above it
// (its top corners are square), `below` runs on into a block below it (its
// bottom corners are square).
enum class DSListJoin { none, above, below };

} // namespace vantorel
