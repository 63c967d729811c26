#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vantorel {

// The role of one of an application's processes, decided from its name.
enum class ProcessRole { content, graphics, main, other };

inline constexpr std::array<ProcessRole, 4> allProcessRoles{ProcessRole::content, ProcessRole::graphics,
                                                            ProcessRole::main, ProcessRole::other};

// Raw value and identifier: "content", "graphics", "main", "other".
std::string_view rawValue(ProcessRole role);
std::optional<ProcessRole> processRoleFromRaw(std::string_view raw);
// The catalog title of the role.
std::string title(ProcessRole role);
// Sort position: content 0, graphics 1, main 2, other 3.
inline int order(ProcessRole role) { return static_cast<int>(role); }

} // namespace vantorel
