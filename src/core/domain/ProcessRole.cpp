/*
 * Maps each process role to its stored raw text, back from that text, and to its display title.
 */
#include "core/domain/ProcessRole.h"

#include "core/text/Strings.h"

namespace vantorel {

std::string_view rawValue(ProcessRole role) {
    switch (role) {
    case ProcessRole::content: return "content";
    case ProcessRole::graphics: return "graphics";
    case ProcessRole::main: return "main";
    case ProcessRole::other: return "other";
    }
    // Reached only for a value outside the four enumerators, such as one cast from an integer.
    return "other";
}

std::optional<ProcessRole> processRoleFromRaw(std::string_view raw) {
    // Exact match only: text such as "Main" or "" gives no role.
    for (auto role : allProcessRoles)
        if (rawValue(role) == raw) return role;
    return std::nullopt;
}

std::string title(ProcessRole role) {
    switch (role) {
    case ProcessRole::content: return Strings::roleTabsAndWindows();
    case ProcessRole::graphics: return Strings::roleGraphics();
    case ProcessRole::main: return Strings::roleMainProcess();
    case ProcessRole::other: return Strings::roleOther();
    }
    return Strings::roleOther();
}

} // namespace vantorel
