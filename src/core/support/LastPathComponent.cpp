/*
 * Strips trailing slashes but keeps a lone "/", then returns what follows the last remaining
 * slash, or the whole path when there is none.
 */
#include "core/support/LastPathComponent.h"

namespace vantorel {

std::string lastPathComponent(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    if (path == "/") return "/";
    const auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

} // namespace vantorel
