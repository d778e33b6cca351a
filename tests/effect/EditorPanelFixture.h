// The effect with its editor driven through the scripted window system.
#pragma once

#include <memory>

#include "effect/Quillmarrow2.h"
#include "effect/editor/Quillmarrow2Editor.h"
#include "framework/platform/IGraphicsWin.h"
#include "framework/platform/fake/FakeWindowSystem.h"

/// A Quillmarrow2 instance (by default without a host) whose editor window is open on a FakeWindowSystem at a
/// zoom of scalePercent and fully drawn.
struct EditorPanelFixture {
  std::unique_ptr<Quillmarrow2> plugin;
  IGraphicsWin* editor = static_cast<IGraphicsWin*>(plugin->GetGUI());
  FakeWindowSystem* ws = new FakeWindowSystem;  // owned by the editor
  WindowHandle window = nullptr;

  explicit EditorPanelFixture(int scalePercent = 100, audioMasterCallback host = nullptr)
      : plugin(new Quillmarrow2(host)) {
    // The zoom is remembered for the process: set it every time so that tests do not depend on each other.
    plugin->SetEditorScale(scalePercent);
    editor->ReplaceWindowSystem(std::unique_ptr<IWindowSystem>(ws));
    window = editor->OpenWindow(reinterpret_cast<void*>(0x1));
    Settle();
  }
  /// Timer ticks until nothing is left to draw (values from the plug-in are drawn on two ticks).
  void Settle() {
    for (int i = 0; i < 3; ++i) ws->Tick();
  }
  void Click(int x, int y, unsigned keys = IWindowMessage::kLeftBit) {
    const bool right = (keys & IWindowMessage::kRightBit) != 0;
    ws->Mouse(window, right ? IWindowMessage::kRightDown : IWindowMessage::kLeftDown, x, y, keys);
    ws->Mouse(window, right ? IWindowMessage::kRightUp : IWindowMessage::kLeftUp, x, y,
              keys & ~(IWindowMessage::kLeftBit | IWindowMessage::kRightBit));
  }
  double Param(int idx) const { return plugin->GetParam(idx)->Value(); }
  double Normalized(int idx) const { return plugin->GetParam(idx)->GetNormalized(); }
  IControl* Control(int idx) const { return editor->GetControl(idx); }
};
