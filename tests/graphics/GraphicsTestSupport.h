// Fixtures shared by the editor framework's tests: a plug-in that records what the editor asks of it,
// a control that records its drawing, and an editor driven through the scripted window system.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/IControl.h"
#include "framework/platform/IGraphicsWin.h"
#include "framework/platform/fake/FakeWindowSystem.h"
#include "framework/plugin/IPluginBase.h"

/// A plug-in with a few parameters of every kind that logs edits, host reports and changes.
class TestPlugin : public IPluginBase {
 public:
  /// Parameters: 0..3 continuous 0..1 (step 0.001), 4 bool, 5 enum of 30 texts "item 0".."item 29",
  /// 6 int 0..10 with label "dB", 7 enum of 3.
  TestPlugin()
      : IPluginBase(8, "2-2", 4, "Test", "Product", "Vendor", 0x00010000, 1, 2, 0, false, false, false) {
    for (int i = 0; i < 4; ++i)
      GetParam(i)->DefineContinuous(("p" + std::to_string(i)).c_str(), 0.25, 0.0, 1.0, 0.001, "");
    GetParam(4)->DefineBool("switch", false);
    GetParam(5)->DefineEnum("thirty", 3, 30);
    for (int i = 0; i < 30; ++i) GetParam(5)->SetDisplayText(i, ("item " + std::to_string(i)).c_str());
    GetParam(6)->DefineInt("level", 5, 0, 10, "dB");
    GetParam(7)->DefineEnum("three", 0, 3);
    GetParam(7)->SetDisplayText(0, "A");
    GetParam(7)->SetDisplayText(1, "B");
    GetParam(7)->SetDisplayText(2, "C");
  }
  void BeginParameterEdit(int idx) override { log.push_back("begin " + std::to_string(idx)); }
  void ReportParameterToHost(int idx, double v) override {
    log.push_back("report " + std::to_string(idx));
    lastReported = v;
  }
  void EndParameterEdit(int idx) override { log.push_back("end " + std::to_string(idx)); }
  int GetSamplePosition() override { return 0; }
  double GetHostTempo() override { return 120.0; }
  void GetTimeSignature(int* n, int* d) override { *n = *d = 4; }
  void OnEditorResize(int w, int h) override {
    log.push_back("resize " + std::to_string(w) + "x" + std::to_string(h));
  }
  void PrepareForHost() override {}
  bool SendMidiEvent(const IMidiEvent*) override { return true; }
  bool SendMidiEvents(const std::vector<IMidiEvent>&) override { return true; }
  void OnParameterChange(int idx) override { log.push_back("change " + std::to_string(idx)); }

  int Count(const std::string& entry) const {
    int n = 0;
    for (const auto& e : log) n += (e == entry);
    return n;
  }
  std::vector<std::string> log;
  double lastReported = -1.0;
};

/// A control that logs every draw and clean into a shared list, as "<name>" / "clean <name>".
class RecordingControl : public IControl {
 public:
  RecordingControl(IPluginBase* plugin, const IBounds& r, int paramIdx, std::string name,
                   std::vector<std::string>* events)
      : IControl(plugin, r, paramIdx), mName(std::move(name)), mEvents(events) {}
  bool Draw(IGraphics* graphics) override {
    mEvents->push_back(mName);
    clipAtDraw = graphics->DrawClip();
    return true;
  }
  void MarkClean() override {
    mEvents->push_back("clean " + mName);
    IControl::MarkClean();
  }
  void OnMouseDown(int x, int y, const IMouseKeys& keys) override {
    mEvents->push_back("down " + mName + " " + std::to_string(x) + "," + std::to_string(y));
    IControl::OnMouseDown(x, y, keys);
  }
  void OnMouseUp(int x, int y, const IMouseKeys&) override {
    mEvents->push_back("up " + mName + " " + std::to_string(x) + "," + std::to_string(y));
  }
  void OnMouseDrag(int x, int y, int dX, int dY, const IMouseKeys&) override {
    mEvents->push_back("drag " + mName + " " + std::to_string(x) + "," + std::to_string(y) + " d" +
                       std::to_string(dX) + "," + std::to_string(dY));
  }
  void OnMouseDblClick(int, int, const IMouseKeys&) override { mEvents->push_back("dbl " + mName); }
  void OnMouseWheel(int, int, const IMouseKeys&, int notches) override {
    mEvents->push_back("wheel " + mName + " " + std::to_string(notches));
  }
  void OnKeyDown(int, int, int key) override {
    mEvents->push_back("key " + mName + " " + std::to_string(key));
  }
  IBounds clipAtDraw;

 private:
  std::string mName;
  std::vector<std::string>* mEvents;
};

/// An editor over the scripted window system, attached to a TestPlugin, with its window open.
struct EditorFixture {
  TestPlugin plugin;
  FakeWindowSystem* ws = nullptr;  // owned by the editor
  IGraphicsWin* editor = nullptr;  // owned by the plug-in once attached
  WindowHandle window = nullptr;
  std::vector<std::string> events;

  explicit EditorFixture(int width = 100, int height = 100, int frameRate = 0) {
    ws = new FakeWindowSystem;
    editor = new IGraphicsWin(&plugin, width, height, frameRate, nullptr, std::unique_ptr<IWindowSystem>(ws));
  }
  // An attached editor belongs to the plug-in; one never attached is the fixture's.
  ~EditorFixture() {
    if (plugin.GetGUI() != editor) delete editor;
  }
  EditorFixture(const EditorFixture&) = delete;
  EditorFixture& operator=(const EditorFixture&) = delete;
  /// Adds a recording control.
  int Add(const IBounds& r, int paramIdx, const std::string& name) {
    return editor->AddControl(new RecordingControl(&plugin, r, paramIdx, name, &events));
  }
  RecordingControl* Recorder(int idx) { return static_cast<RecordingControl*>(editor->GetControl(idx)); }
  /// Attaches the editor, opens its window and lets two ticks draw everything (values received at
  /// attachment are drawn twice).
  void AttachAndOpen() {
    plugin.AttachEditor(editor);
    window = editor->OpenWindow(reinterpret_cast<void*>(0x77));
    ws->Tick();
    ws->Tick();
    events.clear();
    plugin.log.clear();
  }
  bool Mouse(IWindowMessage::Kind kind, int x, int y, unsigned keyState = IWindowMessage::kLeftBit) {
    return ws->Mouse(window, kind, x, y, keyState);
  }
};
