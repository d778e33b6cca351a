// The Win32 window system on its own, with real windows and messages: what each message becomes for the
// editor, the paint cycle, the text-entry children, the geometry operations and the dialogs.
#include <gtest/gtest.h>
#include <png.h>
#include <windows.h>
// clang-format off
#include <commdlg.h>
// clang-format on

#include <string>
#include <utility>
#include <vector>

#include "framework/platform/win32/Win32WindowSystem.h"
#include "tests/platform_win32/SharedFrame.h"

namespace {

/// Records what the window system reports; handles window messages (or not) as told.
struct Recorder : public IWindowEvents {
  std::vector<IWindowMessage> messages;
  std::vector<IEntryMessage> entryMessages;
  // OnWindowMessage returns this, so a test can make the editor leave messages unhandled.
  bool handle = true;
  // Set so a paint can ask for its update area; when null, updateInPaint is never written.
  Win32WindowSystem* system = nullptr;
  // Captured during the paint because the area is already validated by the time the paint has
  // returned (see the empty GetUpdateRect afterwards).
  IBounds updateInPaint;

  bool OnWindowMessage(WindowHandle window, const IWindowMessage& m) override {
    messages.push_back(m);
    if (m.kind == IWindowMessage::kPaint && system) updateInPaint = system->GetUpdateRect(window);
    return handle;
  }
  bool OnEntryMessage(WindowHandle, const IEntryMessage& m) override {
    entryMessages.push_back(m);
    // Claims only a Return key-down; every other entry message is left unhandled.
    return m.kind == IEntryMessage::kKeyDown && m.virtualKey == VirtualKey::kReturn;
  }
};

class Win32WindowSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    frame = SharedFrame(0, 400, 300, why);
    // A skip leaves window null and frame null, so TearDown does nothing.
    if (!frame) GTEST_SKIP() << "no window can be opened here: " << why;
    recorder.system = &system;
    ASSERT_TRUE(system.RegisterWindowClass());
    // A 100 x 80 child at (5, 6) in the shared frame.
    window = static_cast<HWND>(
        system.CreateEditorWindow(frame->NativeHandle(), IBounds(5, 6, 105, 86), &recorder));
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override {
    if (window) system.DestroyWindow(window);
    // Runs after the window is destroyed, because Win32 refuses to unregister a class while
    // windows of that class exist.
    if (frame) system.UnregisterWindowClass();
  }
  /// Sends a message and returns the last one the editor saw (kind kOther when it saw none).
  IWindowMessage Deliver(UINT msg, WPARAM wParam, LPARAM lParam) {
    // Cleared so that back() is the translation of this message and nothing earlier.
    recorder.messages.clear();
    SendMessageA(window, msg, wParam, lParam);
    return recorder.messages.empty() ? IWindowMessage() : recorder.messages.back();
  }

  /// Pixels of the frame's screenshot that differ from pixels (rowSpan 120) within area of a window
  /// placed at (originX, originY) in the frame.
  int WrongPixelsOnScreen(const std::vector<uint32_t>& pixels, int originX, int originY,
                          const IBounds& area) {
    // The frame's screen is read back through a PNG file, using libpng's simplified API.
    const std::string path = ::testing::TempDir() + "platform_win32_present.png";
    frame->Screenshot(path);
    png_image png = {};
    png.version = PNG_IMAGE_VERSION;
    // -1 signals an unreadable screenshot and cannot be mistaken for a count.
    if (!png_image_begin_read_from_file(&png, path.c_str())) return -1;
    // BGRA bytes read as a little-endian uint32 give 0xAARRGGBB, so the mask below leaves
    // 0x00RRGGBB, the layout of pixels.
    png.format = PNG_FORMAT_BGRA;
    std::vector<uint32_t> shown(size_t(png.width) * png.height);
    if (!png_image_finish_read(&png, nullptr, shown.data(), 0, nullptr)) return -1;
    int wrong = 0;
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x)
        if ((shown[size_t((originY + y) * int(png.width) + originX + x)] & 0xFFFFFFu) !=
            pixels[size_t(y * 120 + x)])
          ++wrong;
    return wrong;
  }

  vsthost::EditorWindow* frame = nullptr;
  Win32WindowSystem system;
  Recorder recorder;
  HWND window = nullptr;
};

/// An editor that presents its pixels (120 per row) of the update area in every paint.
struct Presenter : public Recorder {
  const std::vector<uint32_t>* pixels = nullptr;
  bool OnWindowMessage(WindowHandle window, const IWindowMessage& m) override {
    Recorder::OnWindowMessage(window, m);
    if (m.kind == IWindowMessage::kPaint)
      system->PresentPixels(window, pixels->data(), 120, 100, 80, updateInPaint);
    // Every message counts as handled, paints included.
    return true;
  }
};

/// The fixture's window painted by a Presenter.
class Win32EditorUpdates : public Win32WindowSystemTest {
 protected:
  void SetUp() override {
    Win32WindowSystemTest::SetUp();
    // The base SetUp skipped or failed, so there is no window to replace.
    if (!window) return;
    // The recorder's window is replaced by one painted by the presenter, in the same place.
    system.DestroyWindow(window);
    presenter.system = &system;
    presenter.pixels = &pixels;
    window = static_cast<HWND>(
        system.CreateEditorWindow(frame->NativeHandle(), IBounds(5, 6, 105, 86), &presenter));
    ASSERT_NE(window, nullptr);
  }
  Presenter presenter;
  // A single colour over 120 x 90, more than the 100 x 80 window needs.
  std::vector<uint32_t> pixels = std::vector<uint32_t>(120 * 90, 0x00102030);
};

TEST_F(Win32WindowSystemTest, CreatesAVisibleChildAndReportsItsCreation) {
  ASSERT_FALSE(recorder.messages.empty());
  EXPECT_EQ(recorder.messages.front().kind, IWindowMessage::kCreate);
  EXPECT_EQ(GetParent(window), static_cast<HWND>(frame->NativeHandle()));
  EXPECT_TRUE(IsWindowVisible(window));
  char name[64] = {};
  GetClassNameA(window, name, sizeof(name));
  EXPECT_STREQ(name, "IPluginWndClass");
  GetWindowTextA(window, name, sizeof(name));
  EXPECT_STREQ(name, "IPlugin");
  // The window's bounds in its parent are exactly the bounds it was created with.
  EXPECT_EQ(system.GetWindowRectInParent(window, frame->NativeHandle()), IBounds(5, 6, 105, 86));
}

TEST_F(Win32WindowSystemTest, TranslatesMouseKeyTimerAndWindowMessages) {
  using M = IWindowMessage;
  struct Row {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    M::Kind kind;
    int x, y;
    unsigned keyState;
    int virtualKey, wheelDelta, timerId;
  };
  // The expected key state equals the wParam button and modifier flags (MK_LBUTTON | MK_SHIFT = 5,
  // MK_RBUTTON | MK_CONTROL = 10). Coordinates are read as signed, so -3 survives. Wheel
  // coordinates pass through untranslated, and the wheel delta comes from the signed high word
  // (-240).
  const Row rows[] = {
      {WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(-3, 7), M::kLeftDown, -3, 7, 5, 0, 0, 0},
      {WM_RBUTTONDOWN, MK_RBUTTON | MK_CONTROL, MAKELPARAM(40, -2), M::kRightDown, 40, -2, 10, 0, 0, 0},
      {WM_LBUTTONUP, 0, MAKELPARAM(1, 2), M::kLeftUp, 1, 2, 0, 0, 0, 0},
      {WM_RBUTTONUP, MK_SHIFT, MAKELPARAM(3, 4), M::kRightUp, 3, 4, 4, 0, 0, 0},
      {WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(30, 20), M::kMouseMove, 30, 20, 1, 0, 0, 0},
      {WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(9, 8), M::kLeftDblClick, 9, 8, 1, 0, 0, 0},
      {WM_MOUSEWHEEL, MAKEWPARAM(MK_SHIFT, WORD(-240)), MAKELPARAM(500, 400), M::kWheel, 500, 400, 4, 0, -240,
       0},
      {WM_MOUSELEAVE, 0, 0, M::kMouseLeave, 0, 0, 0, 0, 0, 0},
      {WM_TIMER, 2, 0, M::kTimer, 0, 0, 0, 0, 0, 2},
      {WM_KEYDOWN, 'Z', 0, M::kKeyDown, 0, 0, 0, 'Z', 0, 0},
      {WM_KEYDOWN, '7', 0, M::kKeyDown, 0, 0, 0, '7', 0, 0},
      {WM_KEYDOWN, VK_SPACE, 0, M::kKeyDown, 0, 0, 0, VirtualKey::kSpace, 0, 0},
      {WM_KEYDOWN, VK_DOWN, 0, M::kKeyDown, 0, 0, 0, VirtualKey::kDown, 0, 0},
      // Function keys, the numeric pad (its codes 97 ... are not letters on Windows) and punctuation.
      {WM_KEYDOWN, VK_F1, 0, M::kKeyDown, 0, 0, 0, VirtualKey::kOther, 0, 0},
      {WM_KEYDOWN, VK_NUMPAD1, 0, M::kKeyDown, 0, 0, 0, VirtualKey::kOther, 0, 0},
      {WM_KEYDOWN, VK_OEM_COMMA, 0, M::kKeyDown, 0, 0, 0, VirtualKey::kOther, 0, 0},
  };
  for (const Row& r : rows) {
    // Names the message in any failure, since the loop checks many rows.
    SCOPED_TRACE(testing::Message() << "message 0x" << std::hex << r.msg << " wParam 0x" << r.wParam);
    const M m = Deliver(r.msg, r.wParam, r.lParam);
    EXPECT_EQ(m.kind, r.kind);
    EXPECT_EQ(m.x, r.x);
    EXPECT_EQ(m.y, r.y);
    EXPECT_EQ(m.keyState, r.keyState);
    EXPECT_EQ(m.virtualKey, r.virtualKey);
    EXPECT_EQ(m.wheelDelta, r.wheelDelta);
    EXPECT_EQ(m.timerId, r.timerId);
  }
  // The middle button and the right double-click are not the editor's.
  recorder.messages.clear();
  SendMessageA(window, WM_MBUTTONDOWN, MK_MBUTTON, 0);
  SendMessageA(window, WM_RBUTTONDBLCLK, MK_RBUTTON, 0);
  EXPECT_TRUE(recorder.messages.empty());
  // The close message goes to the editor, which decides what closing means.
  EXPECT_EQ(Deliver(WM_CLOSE, 0, 0).kind, M::kClose);
  // The editor saw kClose, but nothing destroyed the window.
  EXPECT_TRUE(IsWindow(window));
}

TEST_F(Win32WindowSystemTest, PaintsTheInvalidAreaOnceAndPresentsPixelsInPlace) {
  // Lets the paint that follows creation finish first, so it is not counted below.
  frame->PumpFor(50);  // the first paint after creation
  std::vector<uint32_t> pixels(120 * 90);
  for (int y = 0; y < 90; ++y)
    for (int x = 0; x < 120; ++x) pixels[size_t(y * 120 + x)] = uint32_t((x * 2) << 16 | (y * 3) << 8 | 0x40);

  // Handled without presenting: the area counts as painted all the same, or the paint would repeat.
  recorder.messages.clear();
  system.InvalidateRect(window, IBounds(10, 12, 30, 22));
  system.UpdateWindow(window);
  // Exactly one paint: the handled paint validated the area, otherwise Windows would send it
  // again.
  ASSERT_EQ(recorder.messages.size(), 1u);
  EXPECT_EQ(recorder.messages[0].kind, IWindowMessage::kPaint);
  EXPECT_EQ(recorder.updateInPaint, IBounds(10, 12, 30, 22));
  EXPECT_TRUE(system.GetUpdateRect(window).Empty());

  // Presented inside the paint (by a second editor window): exactly that rectangle of the pixels, in the
  // same place.
  Presenter presenter;
  presenter.system = &system;
  presenter.pixels = &pixels;
  // The second window sits at (150, 100), the origin passed to WrongPixelsOnScreen below.
  HWND other = static_cast<HWND>(
      system.CreateEditorWindow(frame->NativeHandle(), IBounds(150, 100, 250, 180), &presenter));
  ASSERT_NE(other, nullptr);
  frame->PumpFor(50);
  system.InvalidateRect(other, IBounds(10, 12, 30, 22));
  system.UpdateWindow(other);
  EXPECT_EQ(WrongPixelsOnScreen(pixels, 150, 100, IBounds(10, 12, 30, 22)), 0);
  // Destroyed here because TearDown only knows the fixture's own window.
  system.DestroyWindow(other);
}

TEST_F(Win32EditorUpdates, BetweenBeginAndEndEachAreaIsPaintedAtOnceAndTheWindowsOwnRegionWaits) {
  // The window's own invalid area (say, uncovered by another window) is left to its paint message.
  const IBounds uncovered(60, 50, 70, 60), first(10, 12, 30, 22), second(40, 5, 50, 70);
  ::InvalidateRect(window, nullptr, FALSE);
  // The whole window is painted with the old colour first; after the change, only areas painted
  // again show the new colour.
  frame->PumpFor(50);
  presenter.messages.clear();
  pixels.assign(pixels.size(), 0x00ABCDEF);
  // Invalidated through the raw API, standing for an invalid area from outside the editor.
  const RECT own = {uncovered.left, uncovered.top, uncovered.right, uncovered.bottom};
  ::InvalidateRect(window, &own, FALSE);

  system.BeginUpdates(window);
  for (const IBounds& area : {first, second}) {
    system.InvalidateRect(window, area);
    system.UpdateWindow(window);
    // Each UpdateWindow paints its area at once, and the update area excludes uncovered.
    ASSERT_FALSE(presenter.messages.empty());
    EXPECT_EQ(presenter.messages.back().kind, IWindowMessage::kPaint);
    EXPECT_EQ(presenter.updateInPaint, area);
  }
  system.EndUpdates(window);
  // One paint for each area; uncovered has not been painted yet.
  EXPECT_EQ(presenter.messages.size(), 2u);
  EXPECT_EQ(system.GetUpdateRect(window), uncovered);

  // The two areas are on the screen, the pixels between them are not; the window's own area is painted
  // by its paint message, the usual way.
  presenter.messages.clear();
  frame->PumpFor(50);
  EXPECT_EQ(WrongPixelsOnScreen(pixels, 5, 6, first), 0);
  EXPECT_EQ(WrongPixelsOnScreen(pixels, 5, 6, second), 0);
  // The strip between first (right edge 30) and second (left edge 40) was never presented: 6
  // columns by 10 rows, 60 stale pixels.
  EXPECT_EQ(WrongPixelsOnScreen(pixels, 5, 6, IBounds(32, 30, 38, 40)), 6 * 10);
  // Pumping delivers a single paint, and only for the area left waiting.
  ASSERT_EQ(presenter.messages.size(), 1u);
  EXPECT_EQ(presenter.updateInPaint, uncovered);
  EXPECT_TRUE(system.GetUpdateRect(window).Empty());
}

TEST_F(Win32WindowSystemTest, TextEntryChildrenReportFocusEnterAndListChoices) {
  ITextEntrySpec spec;
  spec.rect = IBounds(32, 30, 68, 46);
  spec.text = "0.186";
  HWND edit = static_cast<HWND>(system.CreateTextEntry(window, spec));
  ASSERT_NE(edit, nullptr);
  char name[32] = {};
  GetClassNameA(edit, name, sizeof(name));
  EXPECT_STREQ(name, "Edit");
  // Control id 99, the id the WM_COMMAND below carries.
  EXPECT_EQ(GetDlgCtrlID(edit), 99);
  EXPECT_EQ(GetWindowLongA(edit, GWL_STYLE) & (ES_CENTER | ES_MULTILINE), ES_CENTER | ES_MULTILINE);
  EXPECT_NE(SendMessageA(edit, WM_GETFONT, 0, 0), 0);
  EXPECT_EQ(system.GetWindowRectInParent(edit, window), spec.rect);
  EXPECT_EQ(system.GetEntryText(edit, 31), "0.186");
  // The second argument caps the length: 3 gives "0.1".
  EXPECT_EQ(system.GetEntryText(edit, 3), "0.1");
  system.SetEntryText(edit, "42");
  EXPECT_EQ(system.GetEntryText(edit, 31), "42");

  // Focusing first makes kFocusGained the first entry message and the Return key-down the last.
  SetFocus(edit);
  SendMessageA(edit, WM_KEYDOWN, VK_RETURN, 0);
  ASSERT_GE(recorder.entryMessages.size(), 2u);
  EXPECT_EQ(recorder.entryMessages[0].kind, IEntryMessage::kFocusGained);
  EXPECT_EQ(recorder.entryMessages.back().kind, IEntryMessage::kKeyDown);
  EXPECT_EQ(recorder.entryMessages.back().virtualKey, VirtualKey::kReturn);
  system.DestroyTextEntry(edit);
  EXPECT_FALSE(IsWindow(edit));

  spec.dropDownList = true;
  spec.items = {"NONE", "1 x ALLPASS", "2 x ALLPASS"};
  spec.selection = 2;
  HWND list = static_cast<HWND>(system.CreateTextEntry(window, spec));
  ASSERT_NE(list, nullptr);
  GetClassNameA(list, name, sizeof(name));
  EXPECT_STREQ(name, "ComboBox");
  EXPECT_EQ(SendMessageA(list, CB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessageA(list, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(system.GetEntryText(list, 31), "2 x ALLPASS");
  recorder.entryMessages.clear();
  // Sent to the parent as the combo box itself would send it; it is reported as exactly one
  // kSelectionChanged.
  SendMessageA(window, WM_COMMAND, MAKEWPARAM(99, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
  ASSERT_EQ(recorder.entryMessages.size(), 1u);
  EXPECT_EQ(recorder.entryMessages[0].kind, IEntryMessage::kSelectionChanged);
  system.DestroyTextEntry(list);
  EXPECT_FALSE(IsWindow(list));

  // An entry that went with its editor window (the host destroyed it): closing it later is harmless.
  HWND orphan = static_cast<HWND>(system.CreateTextEntry(window, spec));
  ASSERT_NE(orphan, nullptr);
  // Destroying the parent directly also destroys its child entry.
  DestroyWindow(window);
  EXPECT_FALSE(IsWindow(orphan));
  system.DestroyTextEntry(orphan);
  system.DestroyWindow(window);
  // Cleared so that TearDown does not destroy the window a second time.
  window = nullptr;
}

TEST_F(Win32WindowSystemTest, GrowsTheWindowAndTheChildFramesAroundIt) {
  const HWND top = static_cast<HWND>(frame->NativeHandle());
  // A 200 x 150 frame between the top-level window and the editor.
  HWND inner =
      CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 200, 150, top, nullptr, nullptr, nullptr);
  ASSERT_NE(inner, nullptr);
  Recorder other;
  HWND editor = static_cast<HWND>(system.CreateEditorWindow(inner, IBounds(0, 0, 100, 80), &other));
  ASSERT_NE(editor, nullptr);
  const auto size = [](HWND hwnd) {
    RECT r = {};
    GetWindowRect(hwnd, &r);
    return std::make_pair(int(r.right - r.left), int(r.bottom - r.top));
  };
  const auto topBefore = size(top);
  // Each window in the chain grows by the same 10 x 20: the editor goes from 100 x 80 to 110 x
  // 100, the inner frame from 200 x 150 to 210 x 170, and the top-level window likewise.
  system.GrowWindowAndFrames(editor, 10, 20);
  EXPECT_EQ(size(editor), std::make_pair(110, 100));
  EXPECT_EQ(size(inner), std::make_pair(210, 170));
  EXPECT_EQ(size(top), std::make_pair(topBefore.first + 10, topBefore.second + 20))
      << "the child frame's parent";
  // Growing by the negative amounts restores every size.
  system.GrowWindowAndFrames(editor, -10, -20);
  EXPECT_EQ(size(top), topBefore);
  system.DestroyWindow(editor);
  DestroyWindow(inner);
}

}  // namespace

namespace {

// Answers the next modal dialog of this thread (a message box, the colour chooser, a file dialog) from a
// timer that runs inside its modal loop: records its title, optionally sets a control's text, then
// presses a button.
struct DialogDriver {
  explicit DialogDriver(int buttonToPress, int textControlId = 0, const std::string& textToSet = "")
      : button(buttonToPress), textControl(textControlId), text(textToSet) {}

  // Id of the button whose click is posted to the dialog.
  int button;
  // 0 means no text is set.
  int textControl;
  std::string text;
  std::string title;
  bool seen = false;

  // Static because a thread timer callback carries no user data; only one driver answers at a
  // time.
  static DialogDriver* current;
  // "#32770" is the Win32 dialog class. Returning FALSE stops the enumeration at the first visible
  // dialog.
  static BOOL CALLBACK FindDialog(HWND hwnd, LPARAM found) {
    char name[16] = {};
    GetClassNameA(hwnd, name, sizeof(name));
    if (std::string(name) != "#32770" || !IsWindowVisible(hwnd)) return TRUE;
    *reinterpret_cast<HWND*>(found) = hwnd;
    return FALSE;
  }
  static void CALLBACK OnTimer(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&dialog));
    // Until a dialog shows up, the timer keeps firing and trying again.
    if (!current || !dialog) return;
    // Killed before the button is pressed, so a later tick cannot press it again.
    KillTimer(nullptr, timer);
    char text[128] = {};
    GetWindowTextA(dialog, text, sizeof(text));
    current->title = text;
    current->seen = true;
    if (current->textControl)
      SendMessageA(dialog, CDM_SETCONTROLTEXT, current->textControl,
                   reinterpret_cast<LPARAM>(current->text.c_str()));
    // Posted rather than sent, so the dialog handles the click in its own loop after this callback
    // returns.
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(current->button, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, current->button)));
  }
  /// Runs show() with this driver answering its dialog.
  template <typename Show>
  auto Answer(Show show) {
    current = this;
    // A thread timer with no window; its callback runs when the modal loop dispatches WM_TIMER.
    const UINT_PTR timer = SetTimer(nullptr, 0, 100, OnTimer);
    auto result = show();
    // Also killed here, for the case where show() returned without the dialog ever appearing.
    KillTimer(nullptr, timer);
    current = nullptr;
    return result;
  }
};
DialogDriver* DialogDriver::current = nullptr;

}  // namespace

TEST_F(Win32WindowSystemTest, MessageBoxesAskAndTell) {
  DialogDriver yes{IDYES};
  EXPECT_TRUE(yes.Answer([&] { return system.AskYesNo(window, "Open the manual?", "Quillmarrow2"); }));
  EXPECT_EQ(yes.title, "Quillmarrow2");
  DialogDriver no{IDNO};
  EXPECT_FALSE(no.Answer([&] { return system.AskYesNo(window, "Open the manual?", "Quillmarrow2"); }));
  EXPECT_TRUE(no.seen);
  DialogDriver ok{IDOK};
  ok.Answer([&] {
    system.ShowMessage(window, "No connection", "Quillmarrow2");
    return 0;
  });
  EXPECT_EQ(ok.title, "Quillmarrow2");
  // Without a URL, nothing is opened.
  EXPECT_FALSE(system.OpenUrl(nullptr));
}

TEST_F(Win32WindowSystemTest, TheColourChooserCarriesThePromptAndKeepsTheColourWhenCancelled) {
  uint32_t custom[16] = {};
  IRgba colour(17, 10, 20, 30);
  DialogDriver ok{IDOK};
  EXPECT_TRUE(ok.Answer([&] { return system.ChooseColour(window, colour, "Meter colour", custom); }));
  EXPECT_EQ(ok.title, "Meter colour");
  // Confirming a dialog that started at the colour returns that same colour.
  EXPECT_EQ(colour, IRgba(17, 10, 20, 30)) << "the initial colour chosen as it was";

  DialogDriver cancel{IDCANCEL};
  // A null prompt is accepted, and cancelling returns false.
  EXPECT_FALSE(cancel.Answer([&] { return system.ChooseColour(window, colour, nullptr, custom); }));
  EXPECT_TRUE(cancel.seen);
}

TEST_F(Win32WindowSystemTest, FileDialogsReturnTheChosenPathOrNothing) {
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  std::string path = "unchanged";
  DialogDriver cancel{IDCANCEL};
  EXPECT_FALSE(cancel.Answer([&] { return system.ChooseFile(window, false, temp, path); }));
  EXPECT_TRUE(cancel.seen);
  // Cancelling leaves the path untouched.
  EXPECT_EQ(path, "unchanged");

  DialogDriver save{IDOK, 0x47c /* file name box */, "qm-preset-test.txt"};
  EXPECT_TRUE(save.Answer([&] { return system.ChooseFile(window, true, temp, path); }));
  // GetTempPathA ends its folder with a backslash, so the folder and the typed name join directly.
  EXPECT_EQ(path, std::string(temp) + "qm-preset-test.txt");
}
