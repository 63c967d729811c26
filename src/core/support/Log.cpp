/*
 * Hands out one spdlog logger per component name. Each is created as a stderr colour logger on
 * first request, with the level last set by setLogLevel. Both functions take one mutex, so a
 * logger created during a level change still gets the new level.
 */
#include "core/support/Log.h"

#include <mutex>
#include <string>

#include <spdlog/sinks/stdout_color_sinks.h>

namespace vantorel {
namespace {
std::mutex& registryMutex() {
    static std::mutex m;
    return m;
}
spdlog::level::level_enum& currentLevel() {
    static spdlog::level::level_enum level = spdlog::level::info;
    return level;
}
} // namespace

std::shared_ptr<spdlog::logger> logger(std::string_view component) {
    std::lock_guard lock(registryMutex());
    const std::string name(component);
    if (auto existing = spdlog::get(name)) return existing;
    auto created = spdlog::stderr_color_mt(name);
    created->set_level(currentLevel());
    return created;
}

void setLogLevel(spdlog::level::level_enum level) {
    std::lock_guard lock(registryMutex());
    currentLevel() = level;
    // spdlog::set_level reaches loggers already registered; currentLevel covers those made later.
    spdlog::set_level(level);
}

} // namespace vantorel
