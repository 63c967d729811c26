#pragma once

namespace vantorel {

// The state of an expandable row's chevron: down while closed, up while
// open.
enum class DSRowDisclosure { collapsed, expanded };

} // namespace vantorel
