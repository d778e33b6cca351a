#pragma once

#include <cstdint>

#include "raster/RASTER_Bitmap.h"

// Pixel operations of the raster library. Every operation clips to the destination, ignores null
// bitmaps, empty areas and zero weights, and reports nothing. All per-pixel work is integer or 16.16
// fixed point.
//
// Mode word taken by every drawing operation:
//   bits 0-7   operator (RASTER_kOp*); 0xF0-0xFF is a channel copy (RASTER_BlitRect only): destination
//              byte (mode >> 2) & 3 receives source byte mode & 3, bytes numbered B, G, R, A
//   bits 8-15  filter: RASTER_kFilterBilinear (0x100) filters scaled and rotated blits
//   bit 16     RASTER_kSourceAlpha: each pixel is additionally weighted by the source pixel's alpha
// Weight: alpha in [0, 1] becomes w = trunc(alpha * 256) in 0 ... 256; w = 0 draws nothing.

constexpr uint32_t RASTER_kOpCopy = 0;
constexpr uint32_t RASTER_kOpAdd = 1;
constexpr uint32_t RASTER_kOpDodge = 2;
constexpr uint32_t RASTER_kOpMultiply = 3;
constexpr uint32_t RASTER_kOpOverlay = 4;
constexpr uint32_t RASTER_kOpHsv = 5;
constexpr uint32_t RASTER_kOpChannelCopy = 0xF0;
constexpr uint32_t RASTER_kOperatorMask = 0xFF;
constexpr uint32_t RASTER_kFilterBilinear = 0x100;
constexpr uint32_t RASTER_kFilterMask = 0xFF00;
constexpr uint32_t RASTER_kSourceAlpha = 0x10000;

/// Channel-copy mode word: destination byte `to` receives source byte `from` (0 B, 1 G, 2 R, 3 A).
constexpr uint32_t RASTER_ChannelCopyMode(int to, int from) {
  return RASTER_kOpChannelCopy | (uint32_t(to & 3) << 2) | uint32_t(from & 3);
}

/// Unscaled blit of the source rectangle (srcX, srcY, width, height) to (dstX, dstY). A source rectangle
/// reaching outside the source moves the destination along with its visible part.
void RASTER_BlitRect(RASTER_IBitmap* dest, const RASTER_IBitmap* src, int dstX, int dstY, int srcX, int srcY,
                     int width, int height, float alpha, uint32_t mode);

/// Scaled blit of the source rectangle (srcX, srcY, srcW, srcH) onto (dstX, dstY, dstW, dstH). Negative
/// destination sizes mirror. With the bilinear filter bit, strong reductions (both steps >= 1.7) use a
/// 3 x 3 or 5 x 5 box filter and everything else bilinear sampling; without it the nearest pixel.
void RASTER_ScaleBlit(RASTER_IBitmap* dest, const RASTER_IBitmap* src, int dstX, int dstY, int dstW, int dstH,
                      float srcX, float srcY, float srcW, float srcH, float alpha, uint32_t mode);

/// Rotated blit: the destination rectangle shows the source rectangle turned by `angle` radians about
/// its centre (moved by centreOffsetX/Y source pixels). clipToSource limits sampling to the source
/// rectangle, otherwise the whole source can show. Samples outside leave the destination unchanged.
void RASTER_RotateBlit(RASTER_IBitmap* dest, const RASTER_IBitmap* src, int dstX, int dstY, int dstW,
                       int dstH, float srcX, float srcY, float srcW, float srcH, float angle,
                       bool clipToSource, float alpha, uint32_t mode, float centreOffsetX,
                       float centreOffsetY);

/// Fills a rectangle with a packed colour. With RASTER_kSourceAlpha the colour's alpha scales the weight.
void RASTER_FillRectangle(RASTER_IBitmap* dest, int x, int y, int w, int h, uint32_t colour, float alpha,
                          uint32_t mode);

/// Line from (x1, y1) to (x2, y2), both end points included. Only the operator byte of the mode is used;
/// the colour's alpha takes part in the operator like a source pixel's.
void RASTER_DrawLine(RASTER_IBitmap* dest, int x1, int y1, int x2, int y2, uint32_t colour, float alpha,
                     uint32_t mode, bool antialias);

/// Circle outline of radius r around (cx, cy) in pixels.
void RASTER_DrawCircle(RASTER_IBitmap* dest, float cx, float cy, float r, uint32_t colour, float alpha,
                       uint32_t mode, bool antialias);

/// Arc of the circle from startAngle to endAngle (radians, 0 pointing up, clockwise).
void RASTER_DrawArc(RASTER_IBitmap* dest, float cx, float cy, float r, float startAngle, float endAngle,
                    uint32_t colour, float alpha, uint32_t mode, bool antialias);

/// Combines one pixel inside the bitmap with the colour (the source-alpha flag is not used).
void RASTER_PlotPixel(RASTER_IBitmap* dest, int x, int y, uint32_t colour, float alpha, uint32_t mode);

/// Packed pixel at (x, y); 0 outside the bitmap or for a null bitmap.
uint32_t RASTER_ReadPixel(const RASTER_IBitmap* bitmap, int x, int y);

/// Stores the packed colour at (x, y) unchanged; false (and nothing written) outside the bitmap.
bool RASTER_WritePixel(RASTER_IBitmap* dest, int x, int y, uint32_t colour);

/// Resizes dest to the source's size and copies every pixel.
void RASTER_CopyBitmap(RASTER_IBitmap* dest, const RASTER_IBitmap* src);

/// Each pixel of the rectangle (clipped to the bitmap) becomes (pixel & andMask) | orValue.
void RASTER_MaskRect(RASTER_IBitmap* dest, int x, int y, int w, int h, uint32_t andMask, uint32_t orValue);
