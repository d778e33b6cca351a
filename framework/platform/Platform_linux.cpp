// Linux and other Unix systems: text with FreeType and the embedded font. Until the X11 window backend is
// built in, editors have no window system and opening their window fails.
#include "framework/platform/Platform.h"
#include "framework/platform/headless/HeadlessWindowSystem.h"
#include "framework/platform/text/FreeTypeTextRenderer.h"

std::unique_ptr<IWindowSystem> CreatePlatformWindowSystem() {
  return std::unique_ptr<IWindowSystem>(new HeadlessWindowSystem);
}

std::unique_ptr<ITextRenderer> CreatePlatformTextRenderer() {
  return std::unique_ptr<ITextRenderer>(new FreeTypeTextRenderer);
}
