// The host's editor window on Windows: a top-level frame whose client area is the editor's size, a
// message loop, clicks posted to whichever child window lies under a point, and screenshots read back
// from the window's device context into a DIB section.
#include <windows.h>

#include "tools/vsthost/EditorWindow.h"
#include "tools/vsthost/HostError.h"

namespace vsthost {
namespace {

// The class is registered once, and the frame is created with this name.
const char* const kFrameClassName = "vsthostEditorFrame";
// There is no sizing border or maximize box, so only Resize changes the size. WS_CLIPCHILDREN
// keeps the frame's background paint off the editor child.
const DWORD kFrameStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

// Set by the frame's close button; the window stays until its owner destroys it (after the plug-in has
// closed its editor).
LRESULT CALLBACK FrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // DefWindowProc would destroy the window on WM_CLOSE. Here only the flag is set, and the flag
  // pointer is null until the constructor stores it.
  if (msg == WM_CLOSE) {
    bool* closed = reinterpret_cast<bool*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (closed) *closed = true;
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

bool RegisterFrameClass() {
  // A registration stays for the whole process. If the class already exists, that counts as
  // success, so a second registration attempt does not fail.
  static bool registered = false;
  if (registered) return true;
  WNDCLASSA frameClass = {};
  frameClass.lpfnWndProc = FrameProc;
  frameClass.hInstance = GetModuleHandleA(nullptr);
  frameClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
  frameClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  frameClass.lpszClassName = kFrameClassName;
  registered = RegisterClassA(&frameClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  return registered;
}

class Win32HostEditorWindow final : public EditorWindow {
 public:
  Win32HostEditorWindow(HWND frame, int width, int height) : mFrame(frame), mWidth(width), mHeight(height) {
    // The frame keeps the address of mClosed. This works because the destructor destroys the frame
    // before the object goes away.
    SetWindowLongPtrA(mFrame, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&mClosed));
  }
  ~Win32HostEditorWindow() override { DestroyWindow(mFrame); }

  void* NativeHandle() const override { return mFrame; }

  void PumpFor(int ms, const std::function<void()>& idle) override {
    // Tick counts are unsigned, so now - start stays correct even when the counter wraps.
    const DWORD start = GetTickCount();
    DWORD lastIdle = start;
    while (!mClosed) {
      MSG msg;
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      }
      const DWORD now = GetTickCount();
      if (idle && now - lastIdle >= DWORD(kIdlePeriodMs)) {
        idle();
        lastIdle = now;
      }
      const DWORD elapsed = now - start;
      // With ms of 0 or less, one pass still dispatches the pending messages before returning.
      if (elapsed >= DWORD(ms > 0 ? ms : 0)) break;
      // Sleeps at most one idle period and wakes early on any input. For example, with ms 300 and
      // 290 elapsed it waits 10 ms.
      DWORD wait = DWORD(ms) - elapsed;
      if (wait > DWORD(kIdlePeriodMs)) wait = DWORD(kIdlePeriodMs);
      MsgWaitForMultipleObjects(0, nullptr, FALSE, wait, QS_ALLINPUT);
    }
  }

  void Resize(int width, int height) override {
    RECT outer = {0, 0, width, height};
    // Grows the client rectangle by the caption and borders of kFrameStyle, so the client area
    // comes out exactly width x height.
    AdjustWindowRect(&outer, kFrameStyle, FALSE);
    SetWindowPos(mFrame, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    mWidth = width;
    mHeight = height;
  }

  void Click(int x, int y) override {
    // Down to the deepest visible child under the point, in that window's client coordinates.
    HWND target = mFrame;
    POINT point = {x, y};
    for (;;) {
      // Returns target itself when no visible, enabled child lies under the point, which ends the
      // descent. Each step converts the point into the child's client coordinates.
      HWND child = ChildWindowFromPointEx(target, point, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED);
      if (!child || child == target) break;
      MapWindowPoints(target, child, &point, 1);
      target = child;
    }
    // Posted rather than sent, so the move, press and release are handled in that order on the
    // next PumpFor.
    const LPARAM position = MAKELPARAM(point.x, point.y);
    PostMessageA(target, WM_MOUSEMOVE, 0, position);
    PostMessageA(target, WM_LBUTTONDOWN, MK_LBUTTON, position);
    PostMessageA(target, WM_LBUTTONUP, 0, position);
  }

  void Screenshot(const std::string& path) override {
    // Paint whatever is pending first, in the frame and every child.
    RedrawWindow(mFrame, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    HDC windowDc = GetDC(mFrame);
    HDC memoryDc = windowDc ? CreateCompatibleDC(windowDc) : nullptr;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = mWidth;
    // A negative height makes the DIB top-down. Together with 32-bit BI_RGB, rows come out top
    // first with bytes B, G, R, x, the layout WriteScreenshotPng takes.
    info.bmiHeader.biHeight = -mHeight;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap =
        memoryDc ? CreateDIBSection(memoryDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    bool copied = false;
    if (bitmap && bits) {
      HGDIOBJ previous = SelectObject(memoryDc, bitmap);
      copied = BitBlt(memoryDc, 0, 0, mWidth, mHeight, windowDc, 0, 0, SRCCOPY) != FALSE;
      // Completes pending GDI drawing into the DIB before its bits are read.
      GdiFlush();
      // The bitmap is deselected again before it is deleted below.
      SelectObject(memoryDc, previous);
    }
    // The error is kept and thrown only after the DC and bitmap are released, so GDI objects are
    // freed on every path.
    std::string error;
    if (copied) {
      try {
        WriteScreenshotPng(path, static_cast<const uint32_t*>(bits), mWidth, mHeight, mWidth);
      } catch (const HostError& e) {
        error = e.what();
      }
    } else {
      error = "cannot read the editor window's pixels for '" + path + "'";
    }
    if (bitmap) DeleteObject(bitmap);
    if (memoryDc) DeleteDC(memoryDc);
    if (windowDc) ReleaseDC(mFrame, windowDc);
    if (!error.empty()) throw HostError(error);
  }

 private:
  HWND mFrame;
  int mWidth, mHeight;
  bool mClosed = false;  // the user closed the frame: pumping ends
};

}  // namespace

std::unique_ptr<EditorWindow> EditorWindow::Create(int width, int height, const std::string& title) {
  // CreateWindowEx and the DIB in Screenshot both need a positive size.
  if (width <= 0 || height <= 0) throw HostError("the plug-in reports an empty editor size");
  if (!RegisterFrameClass()) throw HostError("cannot register the editor frame's window class");
  RECT outer = {0, 0, width, height};
  AdjustWindowRect(&outer, kFrameStyle, FALSE);
  HWND frame =
      CreateWindowExA(0, kFrameClassName, title.c_str(), kFrameStyle, 0, 0, outer.right - outer.left,
                      outer.bottom - outer.top, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  if (!frame) throw HostError("cannot open a window (is a display available?)");
  // Shown and painted before returning, so the editor opens into a visible frame.
  ShowWindow(frame, SW_SHOWNORMAL);
  UpdateWindow(frame);
  return std::unique_ptr<EditorWindow>(new Win32HostEditorWindow(frame, width, height));
}

}  // namespace vsthost
