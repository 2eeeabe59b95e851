// Effect steps shared by the petal scenes (17-20): each scene's chain is a
// constant list of these.
#pragma once

#include "effects/effects.h"

using EffectStep = void (*)();

inline constexpr EffectStep glow = [] { glow_blur(); };
inline constexpr EffectStep soft_zoom = [] { zoom_blur(0.07f, 0.07f, 0.1f, 0.08f, 0); };
inline constexpr EffectStep mirror = [] { quad_mirror(0, 1.0f); };
