/*
 * Renders text into a 32-bit pixel surface with FreeType and the font compiled into the library.
 * The constructor loads the face once. SelectFont sets the cell height, the bold and italic flags
 * and the rotation angle, and SetTextColour sets the RGB; DrawText reads both. DrawText splits the
 * text into lines and measures each line to align it in the rectangle. It then renders the glyphs
 * rotated about the rectangle's top-left corner and blends them over the destination pixels.
 */
#include "framework/platform/text/FreeTypeTextRenderer.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "framework/platform/text/EmbeddedFont.h"

struct FreeTypeTextRenderer::Impl {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  bool bold = false, italic = false;
  double angle = 0.0;  // radians, counter-clockwise
  uint32_t r = 0, g = 0, b = 0;
};

FreeTypeTextRenderer::FreeTypeTextRenderer() : mImpl(new Impl) {
  // If setup fails, the library or face stays null, so SelectFont returns false, DrawText returns
  // 0, and the destructor frees only what exists.
  if (FT_Init_FreeType(&mImpl->library) != 0) {
    mImpl->library = nullptr;
    return;
  }
  if (FT_New_Memory_Face(mImpl->library, kEmbeddedMonoFont, FT_Long(kEmbeddedMonoFontSize), 0,
                         &mImpl->face) != 0)
    mImpl->face = nullptr;
}

FreeTypeTextRenderer::~FreeTypeTextRenderer() {
  if (mImpl->face) FT_Done_Face(mImpl->face);
  if (mImpl->library) FT_Done_FreeType(mImpl->library);
}

bool FreeTypeTextRenderer::SelectFont(const ITextStyle& style) {
  if (!mImpl->face) return false;
  // The style's size is the character cell height (ascent plus descent), as on Win32.
  FT_Size_RequestRec request = {};
  request.type = FT_SIZE_REQUEST_TYPE_CELL;
  request.width = 0;
  // The size is in 26.6 fixed point, so 12 becomes 768. A zero or negative size is treated as 1
  // pixel.
  request.height = FT_Long(style.size > 0 ? style.size : 1) << 6;
  if (FT_Request_Size(mImpl->face, &request) != 0) return false;
  // Style 1 is bold, 2 is italic, and any other value is plain.
  mImpl->bold = style.style == 1;
  mImpl->italic = style.style == 2;
  mImpl->angle = style.orientation * 3.14159265358979323846 / 180.0;
  return true;
}

void FreeTypeTextRenderer::SetTextColour(const IRgba& colour) {
  mImpl->r = uint32_t(colour.R & 255);
  mImpl->g = uint32_t(colour.G & 255);
  mImpl->b = uint32_t(colour.B & 255);
}

namespace {
/// Blends one grey-scale glyph bitmap onto the surface at (left, top); keeps the destination's alpha.
void BlendGlyph(const ITextSurface& s, const FT_Bitmap& bm, int left, int top, uint32_t r, uint32_t g,
                uint32_t b) {
  for (unsigned row = 0; row < bm.rows; ++row) {
    const int y = top + int(row);
    if (y < 0 || y >= s.height) continue;
    // Each row and column outside the surface is skipped, so a glyph that is partly off the
    // surface is clipped rather than dropped.
    const unsigned char* src = bm.buffer + int(row) * bm.pitch;
    uint32_t* dst = s.pixels + size_t(y) * size_t(s.rowSpan);
    for (unsigned col = 0; col < bm.width; ++col) {
      const int x = left + int(col);
      if (x < 0 || x >= s.width) continue;
      const uint32_t c = src[col];
      if (c == 0) continue;
      const uint32_t p = dst[x];
      const uint32_t dr = (p >> 16) & 255, dg = (p >> 8) & 255, db = p & 255;
      // Each channel is mixed by coverage and rounded to nearest. For example, c=128, r=255, dr=0
      // gives (32640+127)/255 = 128.
      const uint32_t nr = (r * c + dr * (255 - c) + 127) / 255;
      const uint32_t ng = (g * c + dg * (255 - c) + 127) / 255;
      const uint32_t nb = (b * c + db * (255 - c) + 127) / 255;
      dst[x] = (p & 0xFF000000u) | (nr << 16) | (ng << 8) | nb;
    }
  }
}
}  // namespace

int FreeTypeTextRenderer::DrawText(const ITextSurface& surface, const char* text, const IBounds& rect,
                                   int align) {
  FT_Face face = mImpl->face;
  if (!face || !text || !face->size) return 0;

  // Split into lines; a carriage return before a line break is dropped.
  std::vector<std::string> lines(1);
  // An empty text still yields one empty line, so the function returns one lineHeight.
  for (const char* p = text; *p; ++p) {
    if (*p == '\n') {
      lines.emplace_back();
    } else if (*p != '\r') {
      lines.back() += *p;
    }
  }

  const FT_Size_Metrics& metrics = face->size->metrics;
  const int ascender = int(metrics.ascender >> 6);
  // The descender is negative, so this is the full cell height in whole pixels.
  const int lineHeight = int((metrics.ascender - metrics.descender) >> 6);
  const double ca = std::cos(mImpl->angle), sa = std::sin(mImpl->angle);
  FT_Matrix matrix;
  // A 16.16 counter-clockwise rotation by the selected angle.
  matrix.xx = FT_Fixed(ca * 0x10000);
  matrix.xy = FT_Fixed(-sa * 0x10000);
  matrix.yx = FT_Fixed(sa * 0x10000);
  matrix.yy = FT_Fixed(ca * 0x10000);

  const bool canDraw = surface.pixels && surface.width > 0 && surface.height > 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    // Width from the glyphs' advances (a monospace font: all equal, but measure anyway).
    long width26 = 0;
    // Measuring runs without the transform so the width is the unrotated advance.
    FT_Set_Transform(face, nullptr, nullptr);
    for (unsigned char ch : line) {
      if (FT_Load_Char(face, ch, FT_LOAD_DEFAULT) == 0) width26 += face->glyph->advance.x;
    }
    // Adds half a pixel before shifting to round. For example, 7 advances of 448 give (3136+32)>>6
    // = 49.
    const int lineWidth = int((width26 + 32) >> 6);
    int offset = 0;
    // A line wider than the rectangle gets a negative offset and starts left of it.
    if (align == 1) offset = (rect.Width() - lineWidth) / 2;
    if (align == 2) offset = rect.Width() - lineWidth;
    if (!canDraw) continue;

    // Baseline start in the unrotated frame, rotated about the rectangle's top-left corner.
    const double bx = offset, by = ascender + double(i) * lineHeight;
    // Rotates the baseline start into screen coordinates, where y points down. At angle 0 this is
    // (left+offset, top+ascender+i·lineHeight).
    const double ox = rect.left + bx * ca + by * sa;
    const double oy = rect.top - bx * sa + by * ca;
    FT_Vector pen;  // 26.6, y pointing up as FreeType expects
    pen.x = 0;
    pen.y = 0;
    for (unsigned char ch : line) {
      FT_Set_Transform(face, &matrix, &pen);
      // Forcing outlines makes the transform, oblique and embolden apply to every glyph.
      if (FT_Load_Char(face, ch, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) continue;
      FT_GlyphSlot slot = face->glyph;
      if (mImpl->italic) FT_GlyphSlot_Oblique(slot);
      if (mImpl->bold) FT_GlyphSlot_Embolden(slot);
      if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0) {
        BlendGlyph(surface, slot->bitmap, int(std::floor(ox)) + slot->bitmap_left,
                   int(std::floor(oy)) - slot->bitmap_top, mImpl->r, mImpl->g, mImpl->b);
      }
      pen.x += slot->advance.x;
      pen.y += slot->advance.y;
    }
  }
  // Clears the transform so later glyph loads on this face are not rotated.
  FT_Set_Transform(face, nullptr, nullptr);
  return int(lines.size()) * lineHeight;
}
