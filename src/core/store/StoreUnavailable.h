#pragma once

#include <string_view>

namespace vantorel {

// Why a store file that is kept intact cannot be used, so that the session is
// measured into memory instead.
enum class StoreUnavailable {
    diskFull,    // no room to write
    readOnly,    // the file or its folder may not be written
    inUse,       // another program holds the file
    unreachable, // it cannot be opened at all
};

constexpr std::string_view rawValue(StoreUnavailable why) {
    switch (why) {
    case StoreUnavailable::diskFull: return "diskFull";
    case StoreUnavailable::readOnly: return "readOnly";
    case StoreUnavailable::inUse: return "inUse";
    case StoreUnavailable::unreachable: break;
    }
    return "unreachable";
}

} // namespace vantorel
