// The one place that picks the platform's window system and text renderer (by the Platform_*.cpp file
// compiled in, chosen in CMake).
#pragma once

#include <memory>

#include "framework/platform/ITextRenderer.h"
#include "framework/platform/IWindowSystem.h"

/// The window system editors open their windows with.
std::unique_ptr<IWindowSystem> CreatePlatformWindowSystem();
/// The text renderer editors draw text with.
std::unique_ptr<ITextRenderer> CreatePlatformTextRenderer();
