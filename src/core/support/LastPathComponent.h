#pragma once

#include <string>
#include <string_view>

namespace vantorel {

// The last "/"-separated component of a path, trailing slashes ignored:
// "/usr/bin/pmset" gives "pmset", "/usr/bin/" gives "bin", "/" gives "/",
// "" gives "".
std::string lastPathComponent(std::string_view path);

} // namespace vantorel
