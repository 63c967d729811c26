#pragma once

namespace vantorel {

// The battery tab's detail pages.
enum class BatteryPage { capacity, standing, life, resource, discharge, bands, temperature };

} // namespace vantorel
