// The host side of a plug-in editor: a top-level window the plug-in's editor opens inside (its handle is
// effEditOpen's parent), a message pump, synthetic clicks and screenshots. One implementation per window
// system: EditorWindow_win32.cpp (user32/gdi32) and EditorWindow_x11.cpp (Xlib).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vsthost {

class EditorWindow {
 public:
  /// A visible top-level window whose client area is width x height pixels. Throws HostError when no
  /// window can be made (e.g. no display).
  static std::unique_ptr<EditorWindow> Create(int width, int height, const std::string& title);

  virtual ~EditorWindow() = default;

  /// The parent handed to effEditOpen: the HWND on Windows, the X11 Window id (as a pointer) on Linux.
  virtual void* NativeHandle() const = 0;

  /// Dispatches window-system events for about ms milliseconds; idle (when given) runs every
  /// kIdlePeriodMs meanwhile, as hosts send effEditIdle.
  virtual void PumpFor(int ms, const std::function<void()>& idle = nullptr) = 0;

  /// Queues a left click (press, then release) at client pixel (x, y); it reaches whichever window is
  /// there (the plug-in's child) on the next PumpFor.
  virtual void Click(int x, int y) = 0;

  /// Makes the client area width x height pixels (the editor asked for another size).
  virtual void Resize(int width, int height) = 0;

  /// Writes what the client area shows now as an RGB PNG file. Throws HostError on failure.
  virtual void Screenshot(const std::string& path) = 0;

  static constexpr int kIdlePeriodMs = 20;
};

/// Writes width x height pixels (bytes B, G, R, x in memory, rowSpan pixels per row, top row first) as an
/// 8-bit RGB PNG file. Throws HostError naming the file when it cannot be written.
void WriteScreenshotPng(const std::string& path, const uint32_t* pixels, int width, int height, int rowSpan);

}  // namespace vsthost
