#include "core/viewmodel/ContentViewModel.h"

namespace vantorel {

void ContentViewModel::publishPresentation(const LiveBattery&) {}

} // namespace vantorel
