#pragma once

namespace vantorel {

// How an application shows itself: a regular window application, a tray
// (menu-bar) application, or something in the background.
enum class AppKind { foreground, menuBar, background };

} // namespace vantorel
