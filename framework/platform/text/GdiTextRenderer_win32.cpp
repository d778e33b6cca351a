#include "framework/platform/text/GdiTextRenderer_win32.h"

#include <windows.h>
// windows.h maps DrawText to DrawTextA; the renderer's own operation keeps its name.
#undef DrawText

#include <algorithm>
#include <vector>

GdiTextRenderer::~GdiTextRenderer() {
  if (mFont) DeleteObject(static_cast<HFONT>(mFont));
}

bool GdiTextRenderer::SelectFont(const ITextStyle& style) {
  if (mFont) DeleteObject(static_cast<HFONT>(mFont));
  const int angle = style.orientation * 10;  // tenths of a degree
  mFont = CreateFontA(style.size, 0, angle, angle, style.style == 1 ? FW_BOLD : FW_DONTCARE, style.style == 2,
                      FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                      DEFAULT_PITCH | FF_DONTCARE, style.face);
  mRotated = angle % 3600 != 0;
  return mFont != nullptr;
}

void GdiTextRenderer::SetTextColour(const IRgba& colour) {
  mColour = RGB(colour.R & 255, colour.G & 255, colour.B & 255);
}

int GdiTextRenderer::DrawText(const ITextSurface& surface, const char* text, const IBounds& rect, int align) {
  HDC dc = static_cast<HDC>(surface.nativeContext);
  if (!dc || !mFont || !text) return 0;
  HGDIOBJ previousFont = SelectObject(dc, static_cast<HFONT>(mFont));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, mColour);
  // "&" is drawn as itself, as every other character.
  UINT format = DT_NOCLIP | DT_NOPREFIX;
  if (align == 1) format |= DT_CENTER;
  if (align == 2) format |= DT_RIGHT;

  // Rows the text can touch: from its top to the laid-out height (plus room for overhangs), or all of
  // them for rotated text. Their alpha bytes are kept aside and put back, since GDI may clear them.
  int firstRow = 0, endRow = 0;
  const bool keepAlpha = surface.pixels && surface.width > 0 && surface.height > 0;
  if (keepAlpha) {
    firstRow = 0;
    endRow = surface.height;
    if (!mRotated) {
      RECT measure = {rect.left, rect.top, rect.right, rect.bottom};
      const int height = DrawTextA(dc, text, -1, &measure, format | DT_CALCRECT);
      const int margin = 4;
      firstRow = std::max(0, rect.top - margin);
      endRow = std::min(surface.height, rect.top + std::max(height, 0) + margin);
    }
  }
  std::vector<uint8_t> alpha;
  if (keepAlpha && endRow > firstRow) {
    alpha.reserve(size_t(endRow - firstRow) * size_t(surface.width));
    for (int y = firstRow; y < endRow; ++y) {
      const uint32_t* row = surface.pixels + size_t(y) * size_t(surface.rowSpan);
      for (int x = 0; x < surface.width; ++x) alpha.push_back(uint8_t(row[x] >> 24));
    }
  }

  RECT layout = {rect.left, rect.top, rect.right, rect.bottom};
  const int height = DrawTextA(dc, text, -1, &layout, format);
  // The raster library reads the same pixels next: GDI's batched work must be done first.
  GdiFlush();
  SelectObject(dc, previousFont);

  if (!alpha.empty()) {
    size_t i = 0;
    for (int y = firstRow; y < endRow; ++y) {
      uint32_t* row = surface.pixels + size_t(y) * size_t(surface.rowSpan);
      for (int x = 0; x < surface.width; ++x, ++i)
        row[x] = (row[x] & 0x00FFFFFFu) | (uint32_t(alpha[i]) << 24);
    }
  }
  return height;
}
