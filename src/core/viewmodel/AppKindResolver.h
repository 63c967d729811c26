#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/platform/ApplicationScopes.h"
#include "core/viewmodel/AppKind.h"

namespace vantorel {

// The kind of an application group by its running instances. An instance
// whose desktop entry is a normal, visible application (Type=Application,
// neither NoDisplay nor Hidden) is a regular application; tray, background
// and entry-less programs count as background, since the desktop does not
// say which of them sit in the tray. Answers for running applications are
// kept for the life of the process. Thread-safe.
class AppKindResolver {
public:
    explicit AppKindResolver(ApplicationScopes& applications) : applications_(applications) {}

    // Foreground as soon as one identifier is; background for none.
    AppKind kind(const std::vector<std::string>& bundleIDs);

private:
    ApplicationScopes& applications_;
    std::mutex mutex_;
    std::map<std::string, AppKind> cache_;
};

} // namespace vantorel
