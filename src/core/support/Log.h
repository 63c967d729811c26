#pragma once

#include <memory>
#include <string_view>

#include <spdlog/spdlog.h>

namespace vantorel {

// The named logger of one component ("AppDatabase", "PowerLog"), created on
// first use. Errors are logged, never shown to the user; never log a secret
// or an identifier of the user.
std::shared_ptr<spdlog::logger> logger(std::string_view component);

// Sets the level of every logger, present and future.
void setLogLevel(spdlog::level::level_enum level);

} // namespace vantorel
