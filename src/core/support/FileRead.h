#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace vantorel {

// Reads a regular file from outside: never follows into a FIFO or device
// (opened non-blocking, checked with fstat), and never more than maxBytes.
// A longer file gives no value unless truncateOk, when its first maxBytes are
// returned. Files of /proc and /sys report size 0 and are read up to the cap.
std::optional<std::string> readFileCapped(const std::filesystem::path& path, std::size_t maxBytes,
                                          bool truncateOk = false);

} // namespace vantorel
