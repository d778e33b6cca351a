// Windows: the Win32 window system (user32/gdi32) and GDI text.
#include "framework/platform/Platform.h"
#include "framework/platform/text/GdiTextRenderer_win32.h"
#include "framework/platform/win32/Win32WindowSystem.h"

std::unique_ptr<IWindowSystem> CreatePlatformWindowSystem() {
  return std::unique_ptr<IWindowSystem>(new Win32WindowSystem);
}

std::unique_ptr<ITextRenderer> CreatePlatformTextRenderer() {
  return std::unique_ptr<ITextRenderer>(new GdiTextRenderer);
}
