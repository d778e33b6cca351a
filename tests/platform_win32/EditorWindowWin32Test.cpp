// The built plug-in's real Win32 editor window, opened as hosts open it: effEditOpen with a top-level
// window of the host, Windows messages, GDI text and presentation. Under Wine it needs an X display
// (CTest gives it a private Xvfb); without one the tests skip. What the window shows is compared with the
// editor drawn headless in this process (same raster code and the same GDI text), pixel for pixel.
#include <gtest/gtest.h>
#include <png.h>
#include <windows.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "effect/editor/Quillmarrow2Editor.h"
#include "framework/graphics/IControl.h"
#include "tests/effect/EditorPanelFixture.h"
#include "tests/platform_win32/SharedFrame.h"
#if QM_MISALIGNED_CALLS
#include "tests/windows/MisalignedCall.h"
#endif
#include "tools/vsthost/EditorWindow.h"
#include "tools/vsthost/HostError.h"
#include "tools/vsthost/PluginInstance.h"

namespace {

const char* const kEditorClass = "IPluginWndClass";

// Windows of this test live on a desktop of the process's own. Wine runs one desktop process per desktop
// with the display of the program that first needed it; a Wine program started without a display (any
// other test beside this one) would otherwise leave the shared default desktop unable to open windows.
const std::string& PrivateDesktopName() {
  static const std::string name = "qm-editor-test-" + std::to_string(GetCurrentProcessId());
  return name;
}

// Before any test: the thread must not have touched GDI or windows when it changes desktops.
// While the tests run, Wine leaves its top-level windows to no window manager (there is none on the
// virtual display): a managed window that is destroyed or hidden makes Wine wait two seconds for a window
// manager to withdraw it. The setting is read by each Wine program as it starts drawing, so this process
// and the vsthost programs it starts see it; it is put back afterwards. Windows itself has no such key.
class PrivateDesktop : public ::testing::Environment {
 public:
  void SetUp() override {
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\X11 Driver", 0, nullptr, 0, KEY_ALL_ACCESS,
                        nullptr, &mWineX11, nullptr) == ERROR_SUCCESS) {
      char value[8] = {};
      DWORD size = sizeof(value) - 1;
      mHadManaged = RegQueryValueExA(mWineX11, "Managed", nullptr, nullptr, reinterpret_cast<BYTE*>(value),
                                     &size) == ERROR_SUCCESS;
      mPreviousManaged = value;
      RegSetValueExA(mWineX11, "Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>("N"), 2);
    }
    HDESK desktop = CreateDesktopA(PrivateDesktopName().c_str(), nullptr, nullptr, 0, GENERIC_ALL, nullptr);
    if (desktop) SetThreadDesktop(desktop);
  }
  void TearDown() override {
    if (!mWineX11) return;
    if (mHadManaged) {
      RegSetValueExA(mWineX11, "Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>(mPreviousManaged.c_str()),
                     DWORD(mPreviousManaged.size() + 1));
    } else {
      RegDeleteValueA(mWineX11, "Managed");
    }
    RegCloseKey(mWineX11);
  }

 private:
  HKEY mWineX11 = nullptr;
  bool mHadManaged = false;
  std::string mPreviousManaged;
};
::testing::Environment* const gPrivateDesktop = ::testing::AddGlobalTestEnvironment(new PrivateDesktop);

/// 0xRRGGBB pixels, top row first.
struct Image {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

Image ReadPng(const std::string& path) {
  Image image;
  png_image png = {};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return image;
  png.format = PNG_FORMAT_BGRA;  // as a little-endian uint32_t: 0xAARRGGBB
  std::vector<uint32_t> pixels(size_t(png.width) * png.height);
  if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) return image;
  for (uint32_t& p : pixels) p &= 0xFFFFFFu;
  image.width = int(png.width);
  image.height = int(png.height);
  image.pixels = std::move(pixels);
  return image;
}

/// The editor drawn in this process on the scripted window system, after act; what the window must show.
Image Headless(const std::function<void(EditorPanelFixture&)>& act = nullptr) {
  EditorPanelFixture f;
  if (act) {
    act(f);
    f.Settle();
  }
  Image image;
  image.width = f.editor->Width();
  image.height = f.editor->Height();
  const uint32_t* bits = f.editor->GetDrawBits();
  for (int i = 0; i < image.width * image.height; ++i) image.pixels.push_back(bits[i] & 0xFFFFFFu);
  return image;
}

/// Number of differing pixels; the first one is described in where.
int Differences(const Image& shown, const Image& expected, std::string& where) {
  if (shown.width != expected.width || shown.height != expected.height) {
    where = "size " + std::to_string(shown.width) + "x" + std::to_string(shown.height);
    return -1;
  }
  int count = 0;
  for (int y = 0; y < shown.height; ++y) {
    for (int x = 0; x < shown.width; ++x) {
      if (shown.At(x, y) == expected.At(x, y)) continue;
      if (count++ == 0) {
        char text[96];
        std::snprintf(text, sizeof(text), "first at (%d, %d): %06x, expected %06x", x, y,
                      unsigned(shown.At(x, y)), unsigned(expected.At(x, y)));
        where = text;
      }
    }
  }
  return count;
}

#define EXPECT_SAME_IMAGE(shown, expected)                      \
  do {                                                          \
    std::string where;                                          \
    EXPECT_EQ(Differences(shown, expected, where), 0) << where; \
  } while (0)

std::string TempFile(const std::string& name) {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string path = ::testing::TempDir() + "platform_win32_" + info->name() + "_" + name;
  std::remove(path.c_str());
  return path;
}

bool ClassRegistered(HMODULE module) {
  WNDCLASSA windowClass;
  return GetClassInfoA(module, kEditorClass, &windowClass) != FALSE;
}

/// One plug-in instance and a host frame of its editor's size.
struct HostedEditor {
  static constexpr int kOwnFrame = -1;

  std::unique_ptr<vsthost::PluginInstance> plugin = vsthost::PluginInstance::Load(QM_PLUGIN_PATH);
  vsthost::EditorWindow* frame = nullptr;
  std::unique_ptr<vsthost::EditorWindow> ownFrame;  // for a test that destroys it
  int width = 0, height = 0;

  /// Takes shared frame number index, or a frame of its own; false when no window can be opened here.
  bool CreateFrame(std::string& why, int index = 0) {
    ERect* rect = nullptr;
    plugin->Dispatch(effEditGetRect, 0, 0, &rect);
    if (!rect) {
      why = "no editor size";
      return false;
    }
    width = rect->right - rect->left;
    height = rect->bottom - rect->top;
    if (index != kOwnFrame) {
      frame = SharedFrame(index, width, height, why);
      return frame != nullptr;
    }
    try {
      ownFrame = vsthost::EditorWindow::Create(width, height, "Quillmarrow2 editor test");
    } catch (const vsthost::HostError& error) {
      why = error.what();
      return false;
    }
    frame = ownFrame.get();
    return true;
  }
  bool Open() { return plugin->Dispatch(effEditOpen, 0, 0, frame->NativeHandle()) == 1; }
  bool Close() { return plugin->Dispatch(effEditClose) == 1; }
  void Pump(int ms) {
    frame->PumpFor(ms, [this] { plugin->Dispatch(effEditIdle); });
  }
  HWND Frame() const { return static_cast<HWND>(frame->NativeHandle()); }
  HWND EditorWindow() const { return FindWindowExA(Frame(), nullptr, kEditorClass, nullptr); }
  HMODULE Module() const {
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(plugin->Effect()->dispatcher), &module);
    return module;
  }
  Image Screenshot(const std::string& name) {
    const std::string path = TempFile(name);
    frame->Screenshot(path);
    return ReadPng(path);
  }
};

class Win32EditorWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.reset(new HostedEditor);
    std::string why;
    if (!host->CreateFrame(why)) GTEST_SKIP() << "no window can be opened here: " << why;
  }
  void TearDown() override {
    if (host && host->frame) host->Close();
    host.reset();
  }
  /// Time for the editor's timer to draw what changed.
  static constexpr int kSettleMs = 300;
  std::unique_ptr<HostedEditor> host;
};

TEST_F(Win32EditorWindowTest, ShowsWhatTheEditorDrawsIncludingItsText) {
  ASSERT_TRUE(host->Open());
  const HWND editor = host->EditorWindow();
  ASSERT_NE(editor, nullptr) << "a child window of class " << kEditorClass;
  RECT client = {};
  GetClientRect(editor, &client);
  EXPECT_EQ(client.right, host->width);
  EXPECT_EQ(client.bottom, host->height);
  host->Pump(kSettleMs);

  const Image shown = host->Screenshot("defaults.png");
  ASSERT_EQ(shown.width, host->width);
  EXPECT_SAME_IMAGE(shown, Headless());

  // GDI drew the program type's name into its list box: light text right of the arrows' 16 pixels.
  EditorPanelFixture layout;
  const IBounds box = layout.Control(kTypeListControl)->GetRect();
  int light = 0;
  for (int y = box.top; y < box.bottom; ++y) {
    for (int x = box.left + 16; x < box.right; ++x) {
      const uint32_t p = shown.At(x, y);
      if (((p >> 16) & 255) > 160 && ((p >> 8) & 255) > 160 && (p & 255) > 160) ++light;
    }
  }
  EXPECT_GT(light, 20) << "text in the type box " << box.left << "," << box.top;
}

TEST_F(Win32EditorWindowTest, AClickOnTheFirstCombSliderIsReportedInsideAnEditBracketAndDrawn) {
  ASSERT_TRUE(host->Open());
  host->Pump(kSettleMs);
  const float before = host->plugin->GetParam(kComb01);
  host->frame->Click(60, 25);
  host->Pump(kSettleMs);

  EditorPanelFixture clicked;
  clicked.Click(60, 25);
  const float expected = float(clicked.Normalized(kComb01));
  ASSERT_NE(expected, before);
  EXPECT_FLOAT_EQ(host->plugin->GetParam(kComb01), expected);

  std::vector<vsthost::HostEvent> comb;
  for (const vsthost::HostEvent& event : host->plugin->Events()) {
    if (event.index == kComb01) comb.push_back(event);
  }
  ASSERT_GE(comb.size(), 3u);
  EXPECT_EQ(comb.front().kind, vsthost::HostEvent::BeginEdit);
  EXPECT_EQ(comb.back().kind, vsthost::HostEvent::EndEdit);
  EXPECT_EQ(comb[comb.size() - 2].kind, vsthost::HostEvent::Automate);
  EXPECT_FLOAT_EQ(comb[comb.size() - 2].value, expected);

  EXPECT_SAME_IMAGE(host->Screenshot("clicked.png"),
                    Headless([](EditorPanelFixture& f) { f.Click(60, 25); }));
}

// Of this editor's controls only the LIMIT switch prompts for its value on a right-click: a drop-down list
// of its display texts.
TEST_F(Win32EditorWindowTest, ARightClickOnTheLimitSwitchOpensAListWhoseChoiceIsCommitted) {
  ASSERT_TRUE(host->Open());
  host->Pump(kSettleMs);
  const HWND editor = host->EditorWindow();
  const auto rightClick = [&](int x, int y) {
    PostMessageA(editor, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(x, y));
    PostMessageA(editor, WM_RBUTTONUP, 0, MAKELPARAM(x, y));
    host->Pump(100);
  };
  const auto entry = [&] { return FindWindowExA(editor, nullptr, "ComboBox", nullptr); };
  ASSERT_EQ(host->plugin->ParamDisplay(kLimit), "on");

  rightClick(372, 203);
  HWND list = entry();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(GetDlgCtrlID(list), 99);
  ASSERT_EQ(SendMessageA(list, CB_GETCOUNT, 0, 0), 2);
  char item[32] = {};
  SendMessageA(list, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(item));
  EXPECT_STREQ(item, "off");
  EXPECT_EQ(SendMessageA(list, CB_GETCURSEL, 0, 0), 1) << "the current value is selected";

  // The user picks "off" with the keyboard: the list reports the change, the next tick commits it.
  SetFocus(list);
  PostMessageA(list, WM_KEYDOWN, VK_UP, 0);
  host->Pump(kSettleMs);
  EXPECT_EQ(entry(), nullptr) << "committed and closed";
  EXPECT_EQ(host->plugin->ParamDisplay(kLimit), "off");
  ASSERT_FALSE(host->plugin->Events().empty());
  EXPECT_EQ(host->plugin->Events().back().kind, vsthost::HostEvent::Automate);
  EXPECT_EQ(host->plugin->Events().back().index, kLimit);

  // While the list has the focus, a right-click anywhere in the editor cancels it and changes nothing.
  rightClick(372, 203);
  list = entry();
  ASSERT_NE(list, nullptr);
  SetFocus(list);
  const size_t eventsBefore = host->plugin->Events().size();
  rightClick(200, 150);
  host->Pump(kSettleMs);
  EXPECT_EQ(entry(), nullptr);
  EXPECT_EQ(host->plugin->ParamDisplay(kLimit), "off");
  EXPECT_EQ(host->plugin->Events().size(), eventsBefore);
}

// Drives the pop-up menu the editor shows (a modal loop inside the click's message): records its items,
// then picks one by a click on it, or closes it.
struct MenuDriver {
  struct Item {
    std::string text;
    UINT id = 0;
    bool checked = false, newColumn = false;
  };
  std::vector<Item> items;
  int chooseIndex = -1;  // -1: close the menu without a choice

  static MenuDriver* current;
  static void CALLBACK OnTimer(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND menuWindow = FindWindowA("#32768", nullptr);
    if (!current || !menuWindow || !IsWindowVisible(menuWindow)) return;
    KillTimer(nullptr, timer);
    HMENU menu = reinterpret_cast<HMENU>(SendMessageA(menuWindow, MN_GETHMENU, 0, 0));
    for (int i = 0; menu && i < GetMenuItemCount(menu); ++i) {
      char text[64] = {};
      MENUITEMINFOA info = {};
      info.cbSize = sizeof(info);
      info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_STRING;
      info.dwTypeData = text;
      info.cch = sizeof(text);
      GetMenuItemInfoA(menu, UINT(i), TRUE, &info);
      current->items.push_back(
          {text, info.wID, (info.fState & MFS_CHECKED) != 0, (info.fType & MFT_MENUBARBREAK) != 0});
    }
    RECT item = {};
    if (current->chooseIndex < 0 || !GetMenuItemRect(nullptr, menu, UINT(current->chooseIndex), &item)) {
      EndMenu();
      return;
    }
    // As a hand would: the pointer onto the item, press and release (menus track the real pointer).
    SetCursorPos((item.left + item.right) / 2, (item.top + item.bottom) / 2);
    INPUT clicks[2] = {};
    clicks[0].type = clicks[1].type = INPUT_MOUSE;
    clicks[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    clicks[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, clicks, sizeof(INPUT));
  }
};
MenuDriver* MenuDriver::current = nullptr;

TEST_F(Win32EditorWindowTest, TheTypeListShowsItsMenuInColumnsAndAppliesTheChoice) {
  ASSERT_TRUE(host->Open());
  host->Pump(kSettleMs);
  ASSERT_EQ(host->plugin->ParamDisplay(kType), "HALL 1");
  const auto showMenu = [&](MenuDriver& driver) {
    MenuDriver::current = &driver;
    const UINT_PTR timer = SetTimer(nullptr, 0, 100, MenuDriver::OnTimer);
    // The press opens the menu; the release comes after it, as a hand's would over the chosen item.
    const HWND editor = host->EditorWindow();
    PostMessageA(editor, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(330, 238));
    host->Pump(kSettleMs * 2);
    PostMessageA(editor, WM_LBUTTONUP, 0, MAKELPARAM(330, 238));
    host->Pump(kSettleMs);
    KillTimer(nullptr, timer);  // in case no menu came
    MenuDriver::current = nullptr;
  };

  MenuDriver chosen;
  chosen.chooseIndex = 13;  // "CANYON 1", in the second column
  showMenu(chosen);
  ASSERT_EQ(chosen.items.size(), 20u);
  for (size_t i = 0; i < chosen.items.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(chosen.items[i].id, i + 1);
    EXPECT_EQ(chosen.items[i].checked, i == 11) << "the current type";
    EXPECT_EQ(chosen.items[i].newColumn, i == 10) << "columns of 10";
  }
  EXPECT_EQ(chosen.items[13].text, "CANYON 1");
  EXPECT_EQ(host->plugin->ParamDisplay(kType), "CANYON 1");
  // Every write of the gesture (press, choice, release) inside one begin/end bracket.
  std::vector<vsthost::HostEvent> type;
  for (const vsthost::HostEvent& event : host->plugin->Events())
    if (event.index == kType) type.push_back(event);
  ASSERT_GE(type.size(), 3u);
  EXPECT_EQ(type.front().kind, vsthost::HostEvent::BeginEdit);
  EXPECT_EQ(type.back().kind, vsthost::HostEvent::EndEdit);
  for (size_t i = 1; i + 1 < type.size(); ++i) EXPECT_EQ(type[i].kind, vsthost::HostEvent::Automate) << i;
  EXPECT_FLOAT_EQ(type[type.size() - 2].value, host->plugin->GetParam(kType));

  // Closed without a choice: nothing changes.
  MenuDriver closed;
  showMenu(closed);
  EXPECT_EQ(closed.items.size(), 20u);
  EXPECT_EQ(host->plugin->ParamDisplay(kType), "CANYON 1");
}

TEST_F(Win32EditorWindowTest, OpensAndClosesRepeatedlyAndKeepsItsWindowClassWhileAnyEditorIsOpen) {
  const HMODULE module = host->Module();
  ASSERT_NE(module, nullptr);
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(host->Open()) << "open " << i;
    EXPECT_NE(host->EditorWindow(), nullptr);
    EXPECT_TRUE(ClassRegistered(module));
    host->Pump(30);
    ASSERT_TRUE(host->Close()) << "close " << i;
    EXPECT_EQ(host->EditorWindow(), nullptr);
    EXPECT_FALSE(ClassRegistered(module)) << "unregistered with the last window";
  }

  // Opening again while open makes the window anew in the same place, inside the frame's client area;
  // one close then ends it.
  ASSERT_TRUE(host->Open());
  ASSERT_TRUE(host->Open());
  const HWND editor = host->EditorWindow();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(FindWindowExA(host->Frame(), editor, kEditorClass, nullptr), nullptr) << "only one";
  RECT placed = {};
  GetWindowRect(editor, &placed);
  MapWindowPoints(HWND_DESKTOP, host->Frame(), reinterpret_cast<POINT*>(&placed), 2);
  EXPECT_EQ(placed.left, 0);
  EXPECT_EQ(placed.top, 0);
  EXPECT_EQ(placed.right, host->width);
  ASSERT_TRUE(host->Close());
  EXPECT_EQ(host->EditorWindow(), nullptr);
  EXPECT_FALSE(ClassRegistered(module));

  // A second instance of the same module: the class stays until both editors are closed.
  HostedEditor second;
  std::string why;
  ASSERT_TRUE(second.CreateFrame(why, 1)) << why;
  ASSERT_TRUE(host->Open());
  ASSERT_TRUE(second.Open());
  ASSERT_TRUE(host->Close());
  EXPECT_TRUE(ClassRegistered(module));
  second.Pump(kSettleMs);
  EXPECT_SAME_IMAGE(second.Screenshot("second.png"), Headless());
  ASSERT_TRUE(second.Close());
  EXPECT_FALSE(ClassRegistered(module));

  // Drawn in full again after all that.
  ASSERT_TRUE(host->Open());
  host->Pump(kSettleMs);
  EXPECT_SAME_IMAGE(host->Screenshot("reopened.png"), Headless());
}

TEST_F(Win32EditorWindowTest, AHostThatDestroysItsFrameFirstCanStillCloseAndReopenTheEditor) {
  const HMODULE module = host->Module();
  std::string why;
  ASSERT_TRUE(host->CreateFrame(why, HostedEditor::kOwnFrame)) << why;
  ASSERT_TRUE(host->Open());
  host->Pump(100);
  host->ownFrame.reset();  // takes the editor's child window with it
  host->frame = nullptr;
  EXPECT_TRUE(host->Close());
  EXPECT_FALSE(ClassRegistered(module));

  ASSERT_TRUE(host->CreateFrame(why)) << why;
  ASSERT_TRUE(host->Open());
  host->Pump(kSettleMs);
  EXPECT_SAME_IMAGE(host->Screenshot("new-frame.png"), Headless());
  ASSERT_TRUE(host->Close());

  // The same without closing the editor in between: it opens again in the new frame at its full size.
  ASSERT_TRUE(host->CreateFrame(why, HostedEditor::kOwnFrame)) << why;
  ASSERT_TRUE(host->Open());
  host->Pump(100);
  host->ownFrame.reset();
  ASSERT_TRUE(host->CreateFrame(why)) << why;
  ASSERT_TRUE(host->Open());
  RECT client = {};
  GetClientRect(host->EditorWindow(), &client);
  EXPECT_EQ(client.right, host->width);
  EXPECT_EQ(client.bottom, host->height);
  host->Pump(kSettleMs);
  EXPECT_SAME_IMAGE(host->Screenshot("reopened-in-new-frame.png"), Headless());
  ASSERT_TRUE(host->Close());
  EXPECT_FALSE(ClassRegistered(module));
}

#if QM_MISALIGNED_CALLS
// 32-bit hosts, and the system calling window procedures for them, promise only 4-byte stack alignment:
// the editor's window procedure is entered at every 4-byte offset for clicks, timer ticks and paints.
// (The 64-bit calling convention keeps the stack aligned.)
TEST_F(Win32EditorWindowTest, TheWindowProcedureWorksAtEveryStackOffset) {
  ASSERT_TRUE(host->Open());
  host->Pump(kSettleMs);
  const HWND editor = host->EditorWindow();
  const void* procedure = reinterpret_cast<const void*>(GetWindowLongPtrA(editor, GWLP_WNDPROC));
  ASSERT_NE(procedure, nullptr);
  const auto call = [&](int offset, UINT msg, WPARAM wParam, LPARAM lParam) {
    const uint32_t args[4] = {uint32_t(reinterpret_cast<uintptr_t>(editor)), msg, uint32_t(wParam),
                              uint32_t(lParam)};
    return QmCallAtStackOffset(procedure, args, 4, offset);
  };
  for (int offset = 0; offset < 16; offset += 4) {
    SCOPED_TRACE(offset);
    const LPARAM at = MAKELPARAM(60 + 10 * offset, 25);
    EXPECT_EQ(call(offset, WM_LBUTTONDOWN, MK_LBUTTON, at), 0u);
    EXPECT_EQ(call(offset, WM_LBUTTONUP, 0, at), 0u);
    EXPECT_EQ(call(offset, WM_TIMER, 2, 0), 0u);
    InvalidateRect(editor, nullptr, FALSE);
    EXPECT_EQ(call(offset, WM_PAINT, 0, 0), 0u);
  }
  host->Pump(kSettleMs);
  EXPECT_SAME_IMAGE(host->Screenshot("offsets.png"), Headless([](EditorPanelFixture& f) {
                      for (int offset = 0; offset < 16; offset += 4) f.Click(60 + 10 * offset, 25);
                    }));
}
#endif

/// vsthost.exe running on this test's desktop, its output going to a file.
class HostProcess {
 public:
  explicit HostProcess(const std::string& arguments) : mOut(TempFile("vsthost.txt")) {
    std::string command = std::string("\"") + VSTHOST_EXE + "\" " + arguments;
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    HANDLE output = CreateFileA(mOut.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    std::string desktop = PrivateDesktopName();
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    startup.lpDesktop = &desktop[0];
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = output;
    startup.hStdError = output;
    mStarted = output != INVALID_HANDLE_VALUE && CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE,
                                                                0, nullptr, nullptr, &startup, &mProcess);
    if (output != INVALID_HANDLE_VALUE) CloseHandle(output);
  }
  ~HostProcess() {
    if (!mStarted) return;
    if (WaitForSingleObject(mProcess.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(mProcess.hProcess, 1);
    CloseHandle(mProcess.hThread);
    CloseHandle(mProcess.hProcess);
  }
  bool Started() const { return mStarted; }
  /// Exit status after waiting up to ms, or -1 when it is still running.
  int Wait(DWORD ms) {
    if (!mStarted || WaitForSingleObject(mProcess.hProcess, ms) != WAIT_OBJECT_0) return -1;
    DWORD status = 1;
    GetExitCodeProcess(mProcess.hProcess, &status);
    return int(status);
  }
  /// Its top-level window, once it has one.
  HWND Window(DWORD waitMs) {
    Search search = {mProcess.dwProcessId, nullptr};
    for (DWORD waited = 0; mStarted && !search.found && waited <= waitMs; waited += 50) {
      EnumWindows(FindVisible, reinterpret_cast<LPARAM>(&search));
      if (!search.found) Sleep(50);
    }
    return search.found;
  }
  std::string Output() const {
    std::string text;
    if (FILE* file = std::fopen(mOut.c_str(), "rb")) {
      char buffer[4096];
      for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), file)) > 0;) text.append(buffer, n);
      std::fclose(file);
    }
    return text;
  }

 private:
  struct Search {
    DWORD process;
    HWND found;
  };
  static BOOL CALLBACK FindVisible(HWND hwnd, LPARAM data) {
    Search* search = reinterpret_cast<Search*>(data);
    DWORD process = 0;
    GetWindowThreadProcessId(hwnd, &process);
    if (process != search->process || !IsWindowVisible(hwnd)) return TRUE;
    search->found = hwnd;
    return FALSE;
  }

  std::string mOut;
  bool mStarted = false;
  PROCESS_INFORMATION mProcess = {};
};

// The command-line host's editor command on the same desktop: a click at (60, 25) and a screenshot.
TEST_F(Win32EditorWindowTest, VsthostEditorCommandClicksAndTakesAScreenshot) {
  const std::string shot = TempFile("vsthost.png");
  HostProcess host(std::string("editor \"") + QM_PLUGIN_PATH + "\" --click 60,25 --screenshot \"" + shot +
                   "\"");
  ASSERT_TRUE(host.Started());
  const int status = host.Wait(120000);
  const std::string text = host.Output();
  EXPECT_EQ(status, 0) << text;
  EditorPanelFixture clicked;
  clicked.Click(60, 25);
  char automate[64];
  std::snprintf(automate, sizeof(automate), "automate %d %.6f", int(kComb01),
                double(float(clicked.Normalized(kComb01))));
  EXPECT_NE(text.find("editor: 400 x 300"), std::string::npos) << text;
  EXPECT_NE(text.find(automate), std::string::npos) << text;
  EXPECT_SAME_IMAGE(ReadPng(shot), Headless([](EditorPanelFixture& f) { f.Click(60, 25); }));
}

// Without a time or a screenshot the editor stays until the user closes the host's window.
TEST_F(Win32EditorWindowTest, VsthostEditorCommandStaysUntilItsWindowIsClosed) {
  HostProcess host(std::string("editor \"") + QM_PLUGIN_PATH + "\"");
  ASSERT_TRUE(host.Started());
  const HWND window = host.Window(60000);
  ASSERT_NE(window, nullptr) << host.Output();
  EXPECT_EQ(host.Wait(500), -1) << "still showing the editor";
  PostMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(host.Wait(60000), 0) << host.Output();
}

}  // namespace
