#include "framework/platform/win32/Win32WindowSystem.h"

// windows.h first: the other system headers build on it.
// clang-format off
#include <windows.h>
#include <commdlg.h>
#include <shellapi.h>
#include <wininet.h>
// clang-format on

#include <algorithm>
#include <new>

namespace {

// What an editor window keeps in its user data: the editor it reports to, whether its paint message is
// being handled (presenting then happens between BeginPaint and EndPaint), and during the redraw timer's
// updates the device context they draw through and the area they have marked (the window's own invalid
// region is left to its paint messages).
struct EditorWindowRecord {
  IWindowEvents* events = nullptr;
  bool painting = false;
  HDC updateDC = nullptr;
  IBounds updateArea;
};

// What a text-entry child keeps in its user data: the editor, the child's own procedure (restored before
// it is destroyed) and the font it was given.
struct EntryRecord {
  IWindowEvents* events = nullptr;
  WNDPROC savedProc = nullptr;
  HFONT font = nullptr;
};

LRESULT CALLBACK EditorWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK TextEntryProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

HWND AsWindow(WindowHandle window) {
  return static_cast<HWND>(window);
}

// The records are only read from windows whose procedure is ours, so a foreign handle never has its user
// data taken for one.
EditorWindowRecord* EditorRecordOf(HWND hwnd) {
  if (!hwnd || reinterpret_cast<WNDPROC>(GetWindowLongPtrA(hwnd, GWLP_WNDPROC)) != EditorWindowProc)
    return nullptr;
  return reinterpret_cast<EditorWindowRecord*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
}

EntryRecord* EntryRecordOf(HWND hwnd) {
  if (!hwnd || reinterpret_cast<WNDPROC>(GetWindowLongPtrA(hwnd, GWLP_WNDPROC)) != TextEntryProc)
    return nullptr;
  return reinterpret_cast<EntryRecord*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
}

IBounds BoundsOf(const RECT& r) {
  return IBounds(int(r.left), int(r.top), int(r.right), int(r.bottom));
}

// The virtual keys the editor understands pass through; everything else (function keys, the numeric pad,
// punctuation) is reported as "other", so it cannot be mistaken for a letter.
int EditorVirtualKey(WPARAM key) {
  const int vk = int(key);
  if (vk == VK_SPACE || vk == VK_LEFT || vk == VK_UP || vk == VK_RIGHT || vk == VK_DOWN) return vk;
  if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return vk;
  return VirtualKey::kOther;
}

// The editor's view of a window message; false for messages that only get default processing.
bool TranslateMessageForEditor(UINT msg, WPARAM wParam, LPARAM lParam, IWindowMessage& m) {
  const auto position = [&] { IWindowMessage::UnpackPosition(uint32_t(lParam), m.x, m.y); };
  switch (msg) {
    case WM_TIMER:
      m.kind = IWindowMessage::kTimer;
      m.timerId = int(wParam);
      return true;
    case WM_PAINT:
      m.kind = IWindowMessage::kPaint;
      return true;
    case WM_CLOSE:
      m.kind = IWindowMessage::kClose;
      return true;
    case WM_KEYDOWN:
      m.kind = IWindowMessage::kKeyDown;
      m.virtualKey = EditorVirtualKey(wParam);
      return true;
    case WM_MOUSEMOVE:
      m.kind = IWindowMessage::kMouseMove;
      break;
    case WM_LBUTTONDOWN:
      m.kind = IWindowMessage::kLeftDown;
      break;
    case WM_RBUTTONDOWN:
      m.kind = IWindowMessage::kRightDown;
      break;
    case WM_LBUTTONUP:
      m.kind = IWindowMessage::kLeftUp;
      break;
    case WM_RBUTTONUP:
      m.kind = IWindowMessage::kRightUp;
      break;
    case WM_LBUTTONDBLCLK:
      m.kind = IWindowMessage::kLeftDblClick;
      break;
    case WM_MOUSEWHEEL:
      m.kind = IWindowMessage::kWheel;
      position();  // screen coordinates
      m.keyState = unsigned(LOWORD(wParam)) & 0xF;
      m.wheelDelta = int(short(HIWORD(wParam)));
      return true;
    case WM_MOUSELEAVE:
      m.kind = IWindowMessage::kMouseLeave;
      return true;
    default:
      return false;
  }
  // Client-area mouse messages: MK_LBUTTON, MK_RBUTTON, MK_SHIFT and MK_CONTROL are the low four bits.
  position();
  m.keyState = unsigned(wParam) & 0xF;
  return true;
}

LRESULT CALLBACK EditorWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    const CREATESTRUCTA* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    EditorWindowRecord* record = new (std::nothrow) EditorWindowRecord;
    if (!record) return FALSE;
    record->events = static_cast<IWindowEvents*>(create->lpCreateParams);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(record));
    return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
  EditorWindowRecord* record = reinterpret_cast<EditorWindowRecord*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (msg == WM_NCDESTROY) {
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    if (record && record->updateDC) ReleaseDC(hwnd, record->updateDC);
    delete record;
    return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
  if (!record || !record->events) return DefWindowProcA(hwnd, msg, wParam, lParam);

  // The host calls in here through its message loop: nothing may escape into it.
  try {
    if (msg == WM_CREATE) {
      IWindowMessage m;
      m.kind = IWindowMessage::kCreate;
      record->events->OnWindowMessage(hwnd, m);
      return 0;
    }
    if (msg == WM_COMMAND && HIWORD(wParam) == CBN_SELCHANGE) {
      // The drop-down list reports a choice to its parent; it commits the entry like the list's own report.
      HWND entry = reinterpret_cast<HWND>(lParam);
      if (EntryRecordOf(entry)) {
        IEntryMessage m;
        m.kind = IEntryMessage::kSelectionChanged;
        record->events->OnEntryMessage(entry, m);
        return 0;
      }
    }
    IWindowMessage m;
    if (!TranslateMessageForEditor(msg, wParam, lParam, m)) return DefWindowProcA(hwnd, msg, wParam, lParam);
    if (msg == WM_PAINT) {
      record->painting = true;
      const bool handled = record->events->OnWindowMessage(hwnd, m);
      if (EditorRecordOf(hwnd) == record) record->painting = false;
      if (!handled) return DefWindowProcA(hwnd, msg, wParam, lParam);
      // Whatever was not presented is done with too; an invalid area left behind would repeat the message.
      ValidateRect(hwnd, nullptr);
      return 0;
    }
    // May destroy the window (close message): the record is not touched afterwards.
    if (record->events->OnWindowMessage(hwnd, m)) return 0;
  } catch (...) {
    // A paint cut short is over all the same (the record is looked up again: the window may be gone).
    if (EditorWindowRecord* still = EditorRecordOf(hwnd)) still->painting = false;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK TextEntryProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  EntryRecord* record = reinterpret_cast<EntryRecord*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (!record || !record->savedProc) return DefWindowProcA(hwnd, msg, wParam, lParam);
  if (msg == WM_NCDESTROY) {
    // Destroyed with its parent (the host took the editor's window away): nothing else will free these.
    const WNDPROC savedProc = record->savedProc;
    SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(savedProc));
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    if (record->font) DeleteObject(record->font);
    delete record;
    return CallWindowProcA(savedProc, hwnd, msg, wParam, lParam);
  }
  IEntryMessage m;
  switch (msg) {
    case WM_SETFOCUS:
      m.kind = IEntryMessage::kFocusGained;
      break;
    case WM_KILLFOCUS:
      m.kind = IEntryMessage::kFocusLost;
      break;
    case WM_KEYDOWN:
      m.kind = IEntryMessage::kKeyDown;
      m.virtualKey = int(wParam);
      break;
    case WM_COMMAND:
      if (HIWORD(wParam) == 1) m.kind = IEntryMessage::kSelectionChanged;
      break;
    default:
      break;
  }
  const WNDPROC savedProc = record->savedProc;
  if (m.kind != IEntryMessage::kOther && record->events) {
    try {
      if (record->events->OnEntryMessage(hwnd, m)) return 0;
    } catch (...) {
    }
  }
  return CallWindowProcA(savedProc, hwnd, msg, wParam, lParam);
}

// The module (DLL) this code is linked into: window classes and the entry children belong to it.
HINSTANCE ThisModule() {
  HMODULE module = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&EditorWindowProc), &module);
  return module;
}

// comdlg32, shell32 and wininet are loaded on first use. Hosts that never open a dialog or a web address
// do not get them (and comctl32, which they pull in and which starts the display driver as it loads)
// mapped into their process by loading the plug-in.
template <typename Function>
Function SystemFunction(const char* dll, const char* name) {
  HMODULE module = GetModuleHandleA(dll);
  if (!module) module = LoadLibraryA(dll);
  if (!module) return nullptr;
  // Through void*: a direct cast from FARPROC draws -Wcast-function-type.
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// Sets the colour dialog's title to the prompt passed in the dialog's custom data.
UINT_PTR CALLBACK ColourDialogHook(HWND dialog, UINT msg, WPARAM, LPARAM lParam) {
  if (msg == WM_INITDIALOG && lParam) {
    const CHOOSECOLORA* chooser = reinterpret_cast<const CHOOSECOLORA*>(lParam);
    if (chooser->lCustData) SetWindowTextA(dialog, reinterpret_cast<const char*>(chooser->lCustData));
  }
  return 0;
}

std::string ModuleFileNameOf(HMODULE module) {
  char name[257] = {};
  const DWORD length = GetModuleFileNameA(module, name, 256);
  return std::string(name, std::min<DWORD>(length, 256));
}

}  // namespace

Win32WindowSystem::Win32WindowSystem() : mModule(ThisModule()) {}

bool Win32WindowSystem::RegisterWindowClass() {
  WNDCLASSA windowClass = {};
  windowClass.style = CS_DBLCLKS;
  windowClass.lpfnWndProc = EditorWindowProc;
  windowClass.hInstance = static_cast<HINSTANCE>(mModule);
  windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
  windowClass.hbrBackground = nullptr;  // the editor paints every pixel itself
  windowClass.lpszClassName = kWindowClassName;
  return RegisterClassA(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

void Win32WindowSystem::UnregisterWindowClass() {
  UnregisterClassA(kWindowClassName, static_cast<HINSTANCE>(mModule));
}

WindowHandle Win32WindowSystem::CreateEditorWindow(void* parent, const IBounds& rect, IWindowEvents* events) {
  HWND window = CreateWindowExA(0, kWindowClassName, "IPlugin", WS_CHILD | WS_VISIBLE, rect.left, rect.top,
                                rect.Width(), rect.Height(), static_cast<HWND>(parent), nullptr,
                                static_cast<HINSTANCE>(mModule), events);
  if (window) {
    mLastWindow = window;
    mLastWidth = rect.Width();
    mLastHeight = rect.Height();
  }
  return window;
}

void Win32WindowSystem::DestroyWindow(WindowHandle window) {
  // The host may already have destroyed its frame and with it this child (and the handle may since name
  // some other window): only a window that is still ours is destroyed.
  if (EditorRecordOf(AsWindow(window))) ::DestroyWindow(AsWindow(window));
}

void Win32WindowSystem::StartTimer(WindowHandle window, int timerId, int periodMs) {
  SetTimer(AsWindow(window), UINT_PTR(timerId), UINT(std::max(periodMs, 1)), nullptr);
}

void Win32WindowSystem::InvalidateRect(WindowHandle window, const IBounds& r) {
  EditorWindowRecord* record = EditorRecordOf(AsWindow(window));
  if (record && record->updateDC) {
    record->updateArea = record->updateArea.Union(r);
    return;
  }
  const RECT rect = {r.left, r.top, r.right, r.bottom};
  ::InvalidateRect(AsWindow(window), &rect, FALSE);
}

void Win32WindowSystem::UpdateWindow(WindowHandle window) {
  EditorWindowRecord* record = EditorRecordOf(AsWindow(window));
  if (!record || !record->updateDC) {
    ::UpdateWindow(AsWindow(window));
    return;
  }
  // The editor paints the marked area now, straight through the held context.
  if (record->updateArea.Empty() || !record->events) return;
  IWindowMessage paint;
  paint.kind = IWindowMessage::kPaint;
  record->events->OnWindowMessage(window, paint);
  record->updateArea = IBounds();
}

void Win32WindowSystem::BeginUpdates(WindowHandle window) {
  EditorWindowRecord* record = EditorRecordOf(AsWindow(window));
  if (!record || record->updateDC || record->painting) return;
  record->updateDC = GetDC(AsWindow(window));  // without one, each update goes the usual way
  record->updateArea = IBounds();
}

void Win32WindowSystem::EndUpdates(WindowHandle window) {
  EditorWindowRecord* record = EditorRecordOf(AsWindow(window));
  if (!record || !record->updateDC) return;
  ReleaseDC(AsWindow(window), record->updateDC);
  record->updateDC = nullptr;
  record->updateArea = IBounds();
}

IBounds Win32WindowSystem::GetUpdateRect(WindowHandle window) {
  EditorWindowRecord* record = EditorRecordOf(AsWindow(window));
  if (record && record->updateDC) return record->updateArea;
  RECT rect = {};
  if (!::GetUpdateRect(AsWindow(window), &rect, FALSE)) return IBounds();
  return BoundsOf(rect);
}

void Win32WindowSystem::PresentPixels(WindowHandle window, const uint32_t* pixels, int rowSpan, int width,
                                      int height, const IBounds& r) {
  HWND hwnd = AsWindow(window);
  const IBounds area = r.Intersect(IBounds(0, 0, width, height));
  const bool copy = pixels && area.Width() > 0 && area.Height() > 0;

  // The pixels are the draw bitmap's DIB section memory: copied straight to the window, as a BitBlt from
  // the bitmap's memory DC would (the window system is handed the pixels, not that DC). The rows of the
  // area go as a top-down DIB of their own: no doubt about which row is first.
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = rowSpan;
  info.bmiHeader.biHeight = -area.Height();
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  const auto blit = [&](HDC dc) {
    if (!copy || !dc) return;
    SetDIBitsToDevice(dc, area.left, area.top, DWORD(area.Width()), DWORD(area.Height()), area.left, 0, 0,
                      UINT(area.Height()), pixels + size_t(area.top) * size_t(rowSpan), &info,
                      DIB_RGB_COLORS);
  };

  EditorWindowRecord* record = EditorRecordOf(hwnd);
  if (record && record->painting) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd, &paint);
    blit(dc);
    EndPaint(hwnd, &paint);
    record->painting = false;  // one paint cycle per message
    return;
  }
  if (record && record->updateDC) {
    blit(record->updateDC);
    record->updateArea = IBounds();
    return;
  }
  HDC dc = GetDC(hwnd);
  blit(dc);
  if (dc) ReleaseDC(hwnd, dc);
  const RECT rect = {r.left, r.top, r.right, r.bottom};
  ValidateRect(hwnd, &rect);
}

void Win32WindowSystem::SetCapture(WindowHandle window) {
  ::SetCapture(AsWindow(window));
}

void Win32WindowSystem::ReleaseCapture() {
  ::ReleaseCapture();
}

bool Win32WindowSystem::HasCapture(WindowHandle window) {
  return window && GetCapture() == AsWindow(window);
}

void Win32WindowSystem::TrackPointerLeave(WindowHandle window) {
  TRACKMOUSEEVENT track = {};
  track.cbSize = sizeof(track);
  track.dwFlags = TME_LEAVE;
  track.hwndTrack = AsWindow(window);
  track.dwHoverTime = HOVER_DEFAULT;
  TrackMouseEvent(&track);
}

bool Win32WindowSystem::IsAltDown() {
  return (GetKeyState(VK_MENU) & 0x8000) != 0;
}

void Win32WindowSystem::GetCursorClientPos(WindowHandle window, int& x, int& y) {
  POINT point = {};
  GetCursorPos(&point);
  ScreenToClient(AsWindow(window), &point);
  x = int(point.x);
  y = int(point.y);
}

int Win32WindowSystem::DesktopScalePercent(WindowHandle window) {
  HDC dc = GetDC(AsWindow(window));
  if (!dc) return 100;
  const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(AsWindow(window), dc);
  return dpi > 0 ? (dpi * 100 + 48) / 96 : 100;
}

IBounds Win32WindowSystem::GetWindowScreenRect(WindowHandle window) {
  RECT rect = {};
  if (!GetWindowRect(AsWindow(window), &rect)) return IBounds();
  return BoundsOf(rect);
}

IBounds Win32WindowSystem::GetWindowRectInParent(WindowHandle window, void* parent) {
  // In the parent's client coordinates, where the window is created again: measured from the parent's
  // outer rectangle, a parent with a caption or border would see its editor move by that much.
  if (window && window == mLastWindow && !EditorRecordOf(AsWindow(window)))
    return IBounds(0, 0, mLastWidth, mLastHeight);  // gone with the host's window
  RECT rect = {};
  if (!GetWindowRect(AsWindow(window), &rect)) return IBounds();
  MapWindowPoints(HWND_DESKTOP, static_cast<HWND>(parent), reinterpret_cast<POINT*>(&rect), 2);
  return BoundsOf(rect);
}

void Win32WindowSystem::GrowWindowAndFrames(WindowHandle window, int dW, int dH) {
  // The editor, and up to two frames above it while each level is a (non-MDI) child window: hosts wrap
  // editors in frames of their own that must grow with it.
  const auto isPlainChild = [](HWND hwnd) {
    return (GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD) != 0 &&
           (GetWindowLongA(hwnd, GWL_EXSTYLE) & WS_EX_MDICHILD) == 0;
  };
  if (window && window == mLastWindow) {
    mLastWidth += dW;
    mLastHeight += dH;
  }
  HWND levels[3] = {AsWindow(window), nullptr, nullptr};
  if (isPlainChild(levels[0])) {
    levels[1] = GetParent(levels[0]);
    if (levels[1] && isPlainChild(levels[1])) levels[2] = GetParent(levels[1]);
  }
  for (HWND hwnd : levels) {
    RECT rect = {};
    if (!hwnd || !GetWindowRect(hwnd, &rect)) continue;
    SetWindowPos(hwnd, nullptr, 0, 0, int(rect.right - rect.left) + dW, int(rect.bottom - rect.top) + dH,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

WindowHandle Win32WindowSystem::CreateTextEntry(WindowHandle parent, const ITextEntrySpec& spec) {
  EditorWindowRecord* owner = EditorRecordOf(AsWindow(parent));
  if (!owner) return nullptr;
  const IBounds& r = spec.rect;
  HMENU id = reinterpret_cast<HMENU>(INT_PTR(spec.controlId));
  HWND entry = nullptr;
  if (spec.dropDownList) {
    entry = CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, r.left,
                            r.top, r.Width(), r.Height(), AsWindow(parent), id,
                            static_cast<HINSTANCE>(mModule), nullptr);
    if (!entry) return nullptr;
    for (const std::string& item : spec.items)
      SendMessageA(entry, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    if (spec.selection >= 0) SendMessageA(entry, CB_SETCURSEL, WPARAM(spec.selection), 0);
  } else {
    entry = CreateWindowExA(0, "EDIT", spec.text.c_str(), WS_CHILD | WS_VISIBLE | ES_CENTER | ES_MULTILINE,
                            r.left, r.top, r.Width(), r.Height(), AsWindow(parent), id,
                            static_cast<HINSTANCE>(mModule), nullptr);
    if (!entry) return nullptr;
  }

  EntryRecord* record = new (std::nothrow) EntryRecord;
  if (!record) {
    ::DestroyWindow(entry);
    return nullptr;
  }
  record->events = owner->events;
  SetWindowLongPtrA(entry, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(record));
  record->savedProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(entry, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(TextEntryProc)));
  record->font = CreateFontA(spec.fontSize, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, spec.fontFace ? spec.fontFace : "");
  if (record->font) SendMessageA(entry, WM_SETFONT, reinterpret_cast<WPARAM>(record->font), TRUE);
  return entry;
}

void Win32WindowSystem::DestroyTextEntry(WindowHandle window) {
  HWND entry = AsWindow(window);
  EntryRecord* record = EntryRecordOf(entry);
  // Without a record the entry has gone with its parent already.
  if (!record) return;
  SetWindowLongPtrA(entry, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(record->savedProc));
  SetWindowLongPtrA(entry, GWLP_USERDATA, 0);
  ::DestroyWindow(entry);
  // The entry no longer uses its font once it is gone.
  if (record->font) DeleteObject(record->font);
  delete record;
}

void Win32WindowSystem::SetEntryText(WindowHandle entry, const char* text) {
  SendMessageA(AsWindow(entry), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""));
}

std::string Win32WindowSystem::GetEntryText(WindowHandle entry, int maxChars) {
  if (maxChars <= 0) return std::string();
  std::string text(size_t(maxChars) + 1, '\0');
  const LRESULT length =
      SendMessageA(AsWindow(entry), WM_GETTEXT, WPARAM(maxChars + 1), reinterpret_cast<LPARAM>(&text[0]));
  text.resize(size_t(std::max<LRESULT>(0, std::min<LRESULT>(length, maxChars))));
  return text;
}

int Win32WindowSystem::TrackPopupMenu(WindowHandle owner, const std::vector<IPopupMenuItem>& items) {
  HMENU menu = CreatePopupMenu();
  if (!menu) return 0;
  for (const IPopupMenuItem& item : items) {
    UINT flags = MF_STRING;
    if (item.checked) flags |= MF_CHECKED;
    if (item.newColumn) flags |= MF_MENUBARBREAK;
    AppendMenuA(menu, flags, UINT_PTR(item.id), item.text.c_str());
  }
  POINT point = {};
  GetCursorPos(&point);
  HWND active = GetActiveWindow();
  const BOOL chosen = TrackPopupMenuEx(menu, TPM_LEFTALIGN | TPM_RETURNCMD | TPM_NONOTIFY, point.x, point.y,
                                       active ? active : AsWindow(owner), nullptr);
  DestroyMenu(menu);
  return int(chosen);
}

bool Win32WindowSystem::ChooseColour(WindowHandle owner, IRgba& colour, const char* title,
                                     uint32_t* customColours) {
  COLORREF custom[16] = {};
  if (customColours) std::copy(customColours, customColours + 16, custom);
  CHOOSECOLORA chooser = {};
  chooser.lStructSize = sizeof(chooser);
  chooser.hwndOwner = AsWindow(owner);
  chooser.rgbResult = RGB(colour.R & 255, colour.G & 255, colour.B & 255);
  chooser.lpCustColors = custom;
  chooser.Flags = CC_RGBINIT | CC_FULLOPEN | CC_ANYCOLOR | CC_SOLIDCOLOR;
  if (title) {
    chooser.Flags |= CC_ENABLEHOOK;
    chooser.lpfnHook = ColourDialogHook;
    chooser.lCustData = reinterpret_cast<LPARAM>(title);
  }
  const auto chooseColour = SystemFunction<decltype(&ChooseColorA)>("comdlg32.dll", "ChooseColorA");
  const bool ok = chooseColour && chooseColour(&chooser) != FALSE;
  if (customColours) std::copy(custom, custom + 16, customColours);
  if (!ok) return false;
  colour.R = GetRValue(chooser.rgbResult);
  colour.G = GetGValue(chooser.rgbResult);
  colour.B = GetBValue(chooser.rgbResult);
  return true;
}

bool Win32WindowSystem::ChooseFile(WindowHandle owner, bool save, const std::string& initialDir,
                                   std::string& path) {
  char file[256] = {};
  OPENFILENAMEA dialog = {};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = AsWindow(owner);
  dialog.lpstrFile = file;
  dialog.nMaxFile = sizeof(file);
  dialog.lpstrInitialDir = initialDir.empty() ? nullptr : initialDir.c_str();
  dialog.Flags = save ? (OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST) : (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST);
  const auto showDialog = SystemFunction<decltype(&GetOpenFileNameA)>(
      "comdlg32.dll", save ? "GetSaveFileNameA" : "GetOpenFileNameA");
  if (!showDialog || !showDialog(&dialog)) return false;
  path = file;
  return true;
}

bool Win32WindowSystem::AskYesNo(WindowHandle owner, const char* text, const char* title) {
  return MessageBoxA(AsWindow(owner), text, title, MB_YESNO) == IDYES;
}

void Win32WindowSystem::ShowMessage(WindowHandle owner, const char* text, const char* title) {
  MessageBoxA(AsWindow(owner), text, title, MB_OK);
}

bool Win32WindowSystem::IsInternetConnected() {
  const auto connectedState =
      SystemFunction<decltype(&InternetGetConnectedState)>("wininet.dll", "InternetGetConnectedState");
  DWORD flags = 0;
  return connectedState && connectedState(&flags, 0) != FALSE;
}

bool Win32WindowSystem::OpenUrl(const char* url) {
  const auto shellExecute = SystemFunction<decltype(&ShellExecuteA)>("shell32.dll", "ShellExecuteA");
  if (!url || !shellExecute) return false;
  const HINSTANCE result = shellExecute(nullptr, "open", url, nullptr, nullptr, SW_SHOWNORMAL);
  return reinterpret_cast<INT_PTR>(result) > 32;
}

std::string Win32WindowSystem::HostExecutableFileName() {
  return ModuleFileNameOf(nullptr);
}

std::string Win32WindowSystem::ModuleFileName(void* moduleInstance) {
  return ModuleFileNameOf(static_cast<HMODULE>(moduleInstance));
}
