#include "core/viewmodel/ContentViewModel.h"

namespace vantorel {

void ContentViewModel::trackSession(const LiveBattery&) {}

} // namespace vantorel
