// Linux and other Unix systems: editor windows with Xlib (a child of the host's X11 window, opening fails
// cleanly when no display can be opened), text with FreeType and the embedded font.
#include "framework/platform/Platform.h"
#include "framework/platform/text/FreeTypeTextRenderer.h"
#include "framework/platform/x11/X11WindowSystem.h"

std::unique_ptr<IWindowSystem> CreatePlatformWindowSystem() {
  return std::unique_ptr<IWindowSystem>(new X11WindowSystem);
}

std::unique_ptr<ITextRenderer> CreatePlatformTextRenderer() {
  return std::unique_ptr<ITextRenderer>(new FreeTypeTextRenderer);
}
