#pragma once

namespace vantorel {

// A place on the methodology page that a link can scroll to.
enum class MethodologyTopic { short_, watts, chip, sum, impact, system, changes, minutes, delay, video, health, sent, privacy };

} // namespace vantorel
