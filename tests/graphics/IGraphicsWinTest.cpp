// The editor window's logic: timer, messages, key codes, the in-place text entry, pop-up menus, dialogs,
// window class bookkeeping and image decoding by extension.
#include <gtest/gtest.h>

#include "framework/graphics/IBitmapControls.h"
#include "framework/graphics/IFaderControl.h"
#include "img/ImageResources.h"
#include "raster/RASTER_Bitmap.h"
#include "tests/graphics/GraphicsTestSupport.h"

namespace {

using M = IWindowMessage;

// Frame rates 0 and -5 both give the 41 period; 30 gives 1000 / 30 = 33. The window is created at
// (0,0,100,100).
TEST(IGraphicsWinWindow, TimerPeriodFollowsTheFrameRate) {
  struct Case {
    int frameRate;
    const char* call;
  };
  for (const Case& c : {Case{0, "SetTimer 2 41"}, Case{30, "SetTimer 2 33"}, Case{-5, "SetTimer 2 41"}}) {
    EditorFixture f(100, 100, c.frameRate);
    f.AttachAndOpen();
    EXPECT_EQ(f.ws->CountCalls(c.call), 1) << c.frameRate;
    EXPECT_EQ(f.ws->CountCalls("CreateWindow (0,0,100,100)"), 1);
  }
}

// Either fixture's window system may be the one that registers, so the counts are summed. The
// class is registered once and unregistered only when the last window closes.
TEST(IGraphicsWinWindow, TheWindowClassStaysRegisteredWhileAnyEditorWindowIsOpen) {
  EditorFixture a, b;
  a.AttachAndOpen();
  b.AttachAndOpen();
  EXPECT_EQ(IGraphicsWin::OpenWindowCount(), 2);
  EXPECT_EQ(a.ws->registerCount + b.ws->registerCount, 1);
  a.editor->CloseWindow();
  EXPECT_EQ(a.ws->unregisterCount + b.ws->unregisterCount, 0);
  b.editor->CloseWindow();
  EXPECT_EQ(a.ws->unregisterCount + b.ws->unregisterCount, 1);
  EXPECT_EQ(IGraphicsWin::OpenWindowCount(), 0);
  EXPECT_FALSE(b.editor->IsWindowOpen());
}

// When creation fails, the registration is undone, OpenWindow returns null and no window is
// counted.
TEST(IGraphicsWinWindow, AFailedCreationUndoesTheRegistrationAndReturnsNull) {
  EditorFixture f;
  f.plugin.AttachEditor(f.editor);
  f.ws->failCreate = true;
  EXPECT_EQ(f.editor->OpenWindow(nullptr), nullptr);
  EXPECT_EQ(f.ws->registerCount, 1);
  EXPECT_EQ(f.ws->unregisterCount, 1);
  EXPECT_EQ(IGraphicsWin::OpenWindowCount(), 0);
}

// Opening while a window exists creates a new handle at the old window's rectangle (5,6,105,106).
// The close message then closes the editor.
TEST(IGraphicsWinWindow, ReopeningRecreatesTheWindowAtItsPlaceAndTheCloseMessageCloses) {
  EditorFixture f;
  f.AttachAndOpen();
  f.ws->Find(f.window)->rect = IBounds(5, 6, 105, 106);
  WindowHandle second = f.editor->OpenWindow(nullptr);
  EXPECT_NE(second, f.window);
  EXPECT_EQ(f.ws->CountCalls("CreateWindow (5,6,105,106)"), 1);
  M close;
  close.kind = M::kClose;
  f.ws->Send(second, close);
  EXPECT_FALSE(f.editor->IsWindowOpen());
  EXPECT_EQ(IGraphicsWin::OpenWindowCount(), 0);
}

TEST(IGraphicsWinMessages, KeyCodesAndIgnoredKeys) {
  struct Case {
    int virtualKey;
    int code;
  };
  const Case cases[] = {{' ', 0},
                        {VirtualKey::kUp, 1},
                        {VirtualKey::kDown, 2},
                        {VirtualKey::kLeft, 3},
                        {VirtualKey::kRight, 4},
                        {'0', 5},
                        {'7', 12},
                        {'A', 15},
                        {'Z', 40},
                        {'a', 15},
                        {'z', 40},
                        {VirtualKey::kOther, -1},
                        {',', -1},
                        {0x70 + 256, -1}};
  for (const Case& c : cases) EXPECT_EQ(IGraphicsWin::TranslateKey(c.virtualKey), c.code) << c.virtualKey;

  EditorFixture f;
  f.Add(IBounds(0, 0, 100, 100), -1, "bg");
  f.AttachAndOpen();
  M key;
  key.kind = M::kKeyDown;
  key.virtualKey = VirtualKey::kOther;  // e.g. a function key
  EXPECT_TRUE(f.ws->Send(f.window, key));
  EXPECT_TRUE(f.events.empty());
}

// The low 16 bits hold x and the high 16 bits a signed y: 0xFFFE0005 gives (5, -2). Unknown
// messages, and messages for a handle that is not the editor's window, return false.
TEST(IGraphicsWinMessages, PositionWordsAreSignedHalvesAndUnknownMessagesGetDefaultProcessing) {
  int x = 0, y = 0;
  M::UnpackPosition(0xFFFE0005u, x, y);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, -2);
  EditorFixture f;
  f.AttachAndOpen();
  M other;
  other.kind = M::kOther;
  EXPECT_FALSE(f.ws->Send(f.window, other));
  EXPECT_FALSE(f.editor->OnWindowMessage(reinterpret_cast<WindowHandle>(0x1), other));  // not its window
}

// A move is forwarded only while the editor's own window holds the capture. The dropped move
// leaves the delta measured from the press: (30 - 10, 20 - 10). Left, shift and control come from
// keyState, and alt comes from the window system.
TEST(IGraphicsWinMessages, DragNeedsTheCaptureAndModifiersComeFromTheKeyState) {
  EditorFixture f;
  f.Add(IBounds(0, 0, 100, 100), 0, "bg");
  f.AttachAndOpen();
  f.Mouse(M::kLeftDown, 10, 10);
  f.ws->captured = reinterpret_cast<WindowHandle>(0x5);  // another window took the capture
  f.Mouse(M::kMouseMove, 20, 20);
  EXPECT_EQ(f.events, (std::vector<std::string>{"down bg 10,10"}));
  f.ws->captured = f.window;
  f.Mouse(M::kMouseMove, 30, 20, M::kRightBit);
  EXPECT_EQ(f.events.back(), "drag bg 30,20 d20,10");

  IWindowMessage m;
  m.keyState = M::kLeftBit | M::kShiftBit | M::kControlBit;
  f.ws->altDown = true;
  const IMouseKeys keys = f.editor->KeysOf(m);
  EXPECT_TRUE(keys.left && keys.shift && keys.control && keys.alt);
  EXPECT_FALSE(keys.right);
}

// ---- Text entry ----

// A fader bound to the continuous parameter 0 and a switch bound to the bool parameter 4.
struct EntryFixture : EditorFixture {
  // Controls: bg is index 0, the fader on parameter 0 is index 1, and the switch on parameter 4 is
  // index 2. The switch's 16 x 32 strip has two 16 x 16 frames.
  EntryFixture() {
    Add(IBounds(0, 0, 100, 100), -1, "bg");
    editor->AddControl(new IFaderControl(&plugin, 10, 40, 60, 0, IBitmapRef(nullptr, 6, 10), 1));
    editor->AddControl(new ISwitchControl(&plugin, 80, 80, 4, IBitmapRef(nullptr, 16, 32, 2)));
    AttachAndOpen();
  }
  // Null when no text entry is open.
  WindowHandle Entry() const { return editor->TextEntryWindow(); }
  void Focus() { ws->SendEntry(Entry(), IEntryMessage{IEntryMessage::kFocusGained, 0}); }
  void PressEnter() { ws->SendEntry(Entry(), IEntryMessage{IEntryMessage::kKeyDown, VirtualKey::kReturn}); }
};

// A right-click on the fader opens an edit box 36 x 16 centred at (40,45), showing the value to
// three decimals. Enter only marks the value for commit. The next tick destroys the box, sets the
// parameter and the control, and reports the change without a begin/end pair.
TEST(IGraphicsWinTextEntry, TypingAValueAndPressingEnterCommitsItAtTheNextTick) {
  EntryFixture f;
  f.Mouse(M::kRightDown, 20, 45, M::kRightBit);
  f.Mouse(M::kRightUp, 20, 45, 0);
  ASSERT_NE(f.Entry(), nullptr);
  EXPECT_EQ(f.ws->CountCalls("CreateEdit (22,37,58,53)"), 1);  // 36 x 16 around the fader's centre
  EXPECT_EQ(f.ws->FindEntry(f.Entry())->text, "0.250");
  f.Focus();
  EXPECT_EQ(f.editor->GetTextEntryState(), IGraphicsWin::kEntryFocused);
  f.ws->FindEntry(f.Entry())->text = "0.6";
  f.PressEnter();
  EXPECT_EQ(f.editor->GetTextEntryState(), IGraphicsWin::kEntryCommit);
  f.plugin.log.clear();
  f.ws->Tick();
  EXPECT_EQ(f.Entry(), nullptr);
  EXPECT_EQ(f.ws->CountCalls("DestroyEntry"), 1);
  EXPECT_DOUBLE_EQ(f.plugin.GetParam(0)->Value(), 0.6);
  EXPECT_DOUBLE_EQ(f.editor->GetControl(1)->GetValue(), 0.6);
  EXPECT_EQ(f.plugin.log, (std::vector<std::string>{"report 0", "change 0"}));
}

// While the entry has focus, ticks present nothing, even with a value pending, and a left press is
// not routed. A right-click elsewhere returns true and marks a cancel; the next tick removes the
// box without committing. Only the tick after that draws the pending 0.9.
TEST(IGraphicsWinTextEntry, WhileTheEntryHasFocusNothingIsRepaintedAndARightClickCancels) {
  EntryFixture f;
  f.Mouse(M::kRightDown, 20, 45, M::kRightBit);
  f.Mouse(M::kRightUp, 20, 45, 0);
  f.Focus();
  f.editor->ShowParameterValue(0, 0.9, true);  // e.g. host automation while typing
  const size_t presented = f.ws->presented.size();
  f.ws->Tick();
  f.ws->Tick();
  EXPECT_EQ(f.ws->presented.size(), presented);
  f.Mouse(M::kLeftDown, 20, 45);  // not routed
  EXPECT_EQ(f.editor->CapturedControl(), -1);

  EXPECT_TRUE(f.Mouse(M::kRightDown, 5, 5, M::kRightBit));
  EXPECT_EQ(f.editor->GetTextEntryState(), IGraphicsWin::kEntryCancel);
  EXPECT_EQ(f.editor->CapturedControl(), -1);  // the right-click was not a mouse-down
  f.ws->Tick();
  EXPECT_EQ(f.Entry(), nullptr);
  EXPECT_DOUBLE_EQ(f.plugin.GetParam(0)->Value(), 0.25);  // nothing committed
  f.ws->Tick();                                           // now the pending value is drawn
  EXPECT_GT(f.ws->presented.size(), presented);
}

// Without focus the tick repaints and moves the state to refresh. The following tick rewrites the
// text from the parameter (0.5 as "0.500") and returns to idle.
TEST(IGraphicsWinTextEntry, AfterARepaintTheEntryTextIsRefreshedFromTheParameter) {
  EntryFixture f;
  f.Mouse(M::kRightDown, 20, 45, M::kRightBit);
  f.Mouse(M::kRightUp, 20, 45, 0);
  // Not focused: redraws go on, and the next tick refreshes the text.
  f.plugin.GetParam(0)->Set(0.5);
  f.editor->ShowParameterValue(0, 0.5, true);
  f.ws->Tick();
  EXPECT_EQ(f.editor->GetTextEntryState(), IGraphicsWin::kEntryRefresh);
  f.ws->Tick();
  EXPECT_EQ(f.ws->FindEntry(f.Entry())->text, "0.500");
  EXPECT_EQ(f.editor->GetTextEntryState(), IGraphicsWin::kEntryIdle);
}

// "nan" and "inf" commit 0 just like "abc", so neither value reaches the parameter. Enter commits
// here even though the entry never received focus.
TEST(IGraphicsWinTextEntry, TextThatIsNotANumberReadsAsZero) {
  for (const char* typed : {"abc", "nan", "inf"}) {
    EntryFixture f;
    f.Mouse(M::kRightDown, 20, 45, M::kRightBit);
    f.ws->FindEntry(f.Entry())->text = typed;
    f.PressEnter();
    f.ws->Tick();
    EXPECT_DOUBLE_EQ(f.plugin.GetParam(0)->Value(), 0.0) << typed;
    EXPECT_DOUBLE_EQ(f.editor->GetControl(1)->GetValue(), 0.0) << typed;
  }
}

// The switch's parameter has texts, so it gets a drop-down list with the current text selected.
// The switch at (80,80) with a 16 x 16 frame has its centre at (88,88): left 88 - 24 = 64, top 88.
// A second prompt creates nothing while the list exists. Selecting "on" commits 1.0 on the next
// tick.
TEST(IGraphicsWinTextEntry, AParameterWithTextsGetsADropDownListAndASelectionCommits) {
  EntryFixture f;
  f.Mouse(M::kRightDown, 85, 85, M::kRightBit);
  ASSERT_NE(f.Entry(), nullptr);
  const auto* entry = f.ws->FindEntry(f.Entry());
  EXPECT_TRUE(entry->spec.dropDownList);
  EXPECT_EQ(entry->spec.items, (std::vector<std::string>{"off", "on"}));
  EXPECT_EQ(entry->spec.selection, 0);
  // Width max(24, 8 * 3 + 24) = 48, height 36 * 3, below the centre.
  EXPECT_EQ(entry->spec.rect, IBounds(64, 88, 112, 196));
  // A second prompt while one exists does nothing.
  f.editor->PromptTextEntry(f.editor->GetControl(1), f.plugin.GetParam(0));
  EXPECT_EQ(f.ws->CountCalls("Create"), 2);  // window and list only

  f.ws->FindEntry(f.Entry())->text = "on";
  f.ws->SendEntry(f.Entry(), IEntryMessage{IEntryMessage::kSelectionChanged, 0});
  f.ws->Tick();
  EXPECT_DOUBLE_EQ(f.plugin.GetParam(4)->Value(), 1.0);
}

// Closing the window also destroys the text entry.
TEST(IGraphicsWinTextEntry, ClosingTheWindowRemovesTheEntry) {
  EntryFixture f;
  f.Mouse(M::kRightDown, 20, 45, M::kRightBit);
  f.editor->CloseWindow();
  EXPECT_EQ(f.Entry(), nullptr);
  EXPECT_TRUE(f.ws->entries.empty());
}

// The resize deletes the fader along with the entry, so the pending "0.6" is discarded and the
// parameter keeps 0.25.
TEST(IGraphicsWinTextEntry, ResizingRemovesTheEntryWithTheControlsItBelongedTo) {
  EntryFixture f;
  f.Mouse(M::kRightDown, 20, 45, M::kRightBit);
  f.ws->FindEntry(f.Entry())->text = "0.6";
  f.PressEnter();
  f.editor->Resize(120, 120);  // deletes the fader the entry was opened for
  EXPECT_EQ(f.Entry(), nullptr);
  EXPECT_TRUE(f.ws->entries.empty());
  f.ws->Tick();  // nothing left to commit into
  EXPECT_DOUBLE_EQ(f.plugin.GetParam(0)->Value(), 0.25);
}

// ---- Pop-up menu ----

TEST(IGraphicsWinMenu, ThirtyTextsInColumnsOfTwelveWithTheCurrentOneTicked) {
  // Thirty texts with 12 per column give columns of 12, 12 and 6. Item ids are index + 1, so
  // choice 8 selects index 7, and the item at index 3, the current value, is ticked. Choice 0
  // means dismissed and leaves the control's value as it was.
  EntryFixture f;
  IControl* control = f.editor->GetControl(1);
  f.ws->nextMenuChoice = 8;  // "item 7"
  f.editor->PromptPopupMenu(control, f.plugin.GetParam(5), 12);
  ASSERT_EQ(f.ws->menus.size(), 1u);
  const auto& items = f.ws->menus[0];
  ASSERT_EQ(items.size(), 30u);
  std::vector<int> columns;
  for (const auto& item : items) {
    if (item.newColumn || columns.empty()) columns.push_back(0);
    ++columns.back();
  }
  EXPECT_EQ(columns, (std::vector<int>{12, 12, 6}));
  for (size_t k = 0; k < items.size(); ++k) {
    EXPECT_EQ(items[k].id, int(k) + 1);
    EXPECT_EQ(items[k].checked, k == 3) << k;  // the parameter's value is 3
  }
  EXPECT_DOUBLE_EQ(control->GetValue(), f.plugin.GetParam(5)->GetNormalized(7));

  f.ws->nextMenuChoice = 0;  // dismissed: nothing changes
  f.editor->PromptPopupMenu(control, f.plugin.GetParam(5), 12);
  EXPECT_DOUBLE_EQ(control->GetValue(), f.plugin.GetParam(5)->GetNormalized(7));
}

// ---- Dialogs and paths ----

TEST(IGraphicsWinDialogs, FileColourAndWebAddressFollowTheAnswers) {
  // With no window, AskForFile only empties the string. Action 1 opens a save dialog, and a
  // declined dialog empties the string. A colour answer replaces red, green and blue but keeps
  // alpha, and a declined one changes nothing. An offline web address shows the given message, and
  // a "no" to the prompt opens nothing. The plugin path is the module file's directory with its
  // trailing separator, backslashes included; a host file with no separator gives an empty path.
  EditorFixture f;
  std::string file = "stale";
  f.editor->AskForFile(file, 1);  // no window: nothing
  EXPECT_TRUE(file.empty());
  f.AttachAndOpen();
  f.editor->AskForFile(file, 1);
  EXPECT_TRUE(f.ws->lastDialogSave);
  EXPECT_EQ(f.ws->lastDialogDir, "/usr/bin/");
  EXPECT_EQ(file, "/tmp/chosen.fxp");
  f.ws->fileAccepted = false;
  f.editor->AskForFile(file, 0, "/data/");
  EXPECT_FALSE(f.ws->lastDialogSave);
  EXPECT_EQ(f.ws->lastDialogDir, "/data/");
  EXPECT_TRUE(file.empty());

  IRgba colour(7, 100, 100, 100);
  EXPECT_TRUE(f.editor->AskForColour(colour, "Pick"));
  EXPECT_EQ(colour, IRgba(7, 1, 2, 3));  // alpha kept
  f.ws->colourAccepted = false;
  EXPECT_FALSE(f.editor->AskForColour(colour));
  EXPECT_EQ(colour, IRgba(7, 1, 2, 3));

  EXPECT_TRUE(f.editor->OpenWebAddress("http://a", "T"));
  f.ws->connected = false;
  EXPECT_FALSE(f.editor->OpenWebAddress("http://a", "T", nullptr, "offline"));
  EXPECT_EQ(f.ws->CountCalls("Message offline"), 1);
  f.ws->connected = true;
  f.ws->yesAnswer = false;
  EXPECT_FALSE(f.editor->OpenWebAddress("http://a", "T", "Go?"));
  EXPECT_EQ(f.ws->CountCalls("OpenUrl"), 1);

  std::string path;
  f.editor->GetPluginPath(path);
  EXPECT_EQ(path, "/plugins/");
  f.ws->moduleFile = "C:\\Plugins\\Q.dll";
  f.editor->GetPluginPath(path);
  EXPECT_EQ(path, "C:\\Plugins\\");
  f.ws->hostFile = "host";
  f.editor->GetHostPath(path);
  EXPECT_EQ(path, "");
}

// The extension is matched without regard to case ("PnG" works). Names with no dot, a bare "png"
// or a null name decode nothing. The test takes ownership of each returned bitmap, and an unknown
// id returns null.
TEST(IGraphicsWinImages, TheExtensionChoosesTheDecoder) {
  TestPlugin plugin;
  IGraphicsWin editor(&plugin, 10, 10, 0, const_cast<void*>(QM_ImageResources()),
                      std::unique_ptr<IWindowSystem>(new FakeWindowSystem));
  struct Case {
    const char* name;
    bool decoded;
  };
  // Resource 100 is a PNG: only a PNG name finds it; the JPEG decoder looks for type "JPG" and fails.
  const Case cases[] = {{"a.png", true},  {"knob.PnG", true}, {"a.jpg", false}, {"a.JPEG", false},
                        {"a.gif", false}, {"noext", false},   {nullptr, false}, {"png", false}};
  for (const Case& c : cases) {
    std::unique_ptr<RASTER_IBitmap> bitmap(editor.LoadImageResource(100, c.name));
    EXPECT_EQ(bitmap != nullptr, c.decoded) << (c.name ? c.name : "(null)");
    if (bitmap) {
      EXPECT_EQ(bitmap->Width(), 35);
    }
  }
  std::unique_ptr<RASTER_IBitmap> missing(editor.LoadImageResource(999, "a.png"));
  EXPECT_EQ(missing, nullptr);
}

}  // namespace
