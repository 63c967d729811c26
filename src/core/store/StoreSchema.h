#pragma once

#include "core/store/Migrator.h"

namespace vantorel {

// The store's layout: the ordered list of 28 migrations that builds and
// updates it, with the two repairs of old session rows.
struct StoreSchema {
    static const Migrator& migrator();

    // The repairs, exposed for tests of old layouts.
    static void collapseOverlappingSessions(Connection& db);
    static void repairSessionCoverage(Connection& db);
};

} // namespace vantorel
