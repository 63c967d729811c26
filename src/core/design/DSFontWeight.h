/*
 * The nine font weights a text style or symbol can take, lightest first.
 */
#pragma once

namespace vantorel {

enum class DSFontWeight { ultraLight, thin, light, regular, medium, semibold, bold, heavy, black };

} // namespace vantorel
