// Windows: until the Win32 window backend and GDI text are built in, editors have no window system (opening
// their window fails) and draw no text.
#include "framework/platform/Platform.h"
#include "framework/platform/headless/HeadlessWindowSystem.h"

namespace {
class NoTextRenderer : public ITextRenderer {
 public:
  bool SelectFont(const ITextStyle&) override { return false; }
  void SetTextColour(const IRgba&) override {}
  int DrawText(const ITextSurface&, const char*, const IBounds&, int) override { return 0; }
};
}  // namespace

std::unique_ptr<IWindowSystem> CreatePlatformWindowSystem() {
  return std::unique_ptr<IWindowSystem>(new HeadlessWindowSystem);
}

std::unique_ptr<ITextRenderer> CreatePlatformTextRenderer() {
  return std::unique_ptr<ITextRenderer>(new NoTextRenderer);
}
