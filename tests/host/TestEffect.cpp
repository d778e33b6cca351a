// A small effect built on the framework, loaded by the host-level tests through its entry point. It records
// what the framework calls on it so tests can check the order of events from outside the library.
// TEST_EFFECT_MIDI builds the second variant: MIDI and chunks, no programs, no editor, stereo only.
#include <cstdio>
#include <string>

#include "framework/graphics/IGraphics.h"
#include "framework/plugin/FourCC.h"
#include "framework/vst2/VstEntry.h"

namespace {

#ifdef TEST_EFFECT_MIDI
constexpr const char* kChannels = "2-2";
constexpr int kPrograms = 0;
constexpr bool kMidiAndChunks = true;
#else
constexpr const char* kChannels = "1-1 2-2";
constexpr int kPrograms = 3;
constexpr bool kMidiAndChunks = false;
#endif

class TestEffect;

// Stands in for an editor: records the values the plug-in shows it.
class RecordingEditor : public IGraphics {
 public:
  RecordingEditor(IPluginBase* plugin, std::string* log) : IGraphics(plugin, 320, 200, 0), mLog(log) {}
  void ShowParameterValue(int paramIdx, double value, bool normalized) override {
    char line[96];
    std::snprintf(line, sizeof line, "editor %d %g %s\n", paramIdx, value, normalized ? "n" : "p");
    *mLog += line;
  }
  bool PrepareDrawing() override { return true; }
  void* OpenWindow(void* parent) override {
    *mLog += "open\n";
    return parent;
  }
  void CloseWindow() override { *mLog += "close\n"; }

 private:
  std::string* mLog;
};

class TestEffect : public IPluginVST {
 public:
  explicit TestEffect(audioMasterCallback host)
      : IPluginVST(host, 2, kChannels, kPrograms, "TestEffect", "QM Test Effect", "Quillmarrow", 0x00010203,
                   FourCC("QmTe"), FourCC("QmVd"), 0, kMidiAndChunks, kMidiAndChunks, kMidiAndChunks) {
    GetParam(0)->DefineContinuous("Gain", 0.5, 0.0, 1.0, 0.01, "x");
    GetParam(1)->DefineBool("Mode", true);
    MakePresetFromNamedParams("Quiet", {{0, 0.1}});
    MakePresetFromNamedParams("Loud", {{0, 0.9}, {1, 0}});
#ifndef TEST_EFFECT_MIDI
    AttachEditor(new RecordingEditor(this, &mLog));
#endif
    mLog.clear();
  }

  void OnReset() override {
    char line[64];
    std::snprintf(line, sizeof line, "reset %g %d\n", GetSampleRate(), GetBlockSize());
    mLog += line;
  }
  void OnActivate(bool active) override {
    mLog += active ? "activate 1\n" : "activate 0\n";
  }
  void OnParameterChange(int paramIdx) override {
    char line[64];
    std::snprintf(line, sizeof line, "change %d %g\n", paramIdx, GetParam(paramIdx)->Value());
    mLog += line;
  }
  // outputs = inputs * Gain; extra outputs are silent. Records the largest block it was handed.
  void ProcessBlock(double** inputs, double** outputs, int nFrames) override {
    double gain = GetParam(0)->Value();
    for (int j = 0; j < NOutChannels(); ++j) {
      for (int i = 0; i < nFrames; ++i) outputs[j][i] = j < NInChannels() ? inputs[j][i] * gain : 0.0;
    }
    if (nFrames > mLargestBlock) mLargestBlock = nFrames;
  }
  bool GetMidiNoteName(int noteNumber, char* text) override {
    if (noteNumber != 60) return IPluginVST::GetMidiNoteName(noteNumber, text);
    std::snprintf(text, 64, "C4");
    return true;
  }

  // Drives one editor gesture as a control would: begin, change, end.
  void EditorGesture(int paramIdx, double normalizedValue) {
    BeginParameterEdit(paramIdx);
    SetParameterFromGUI(paramIdx, normalizedValue);
    EndParameterEdit(paramIdx);
  }

  std::string mLog;
  int mLargestBlock = 0;
};

TestEffect* EffectOf(AEffect* effect) {
  return static_cast<TestEffect*>(static_cast<IPluginVST*>(effect->object));
}

}  // namespace

QM_VST_ENTRY(TestEffect)

// Test-only exports of this test plug-in (the shipped plug-in exports only the entry points).
extern "C" QM_VST_EXPORT const char* QmTestEffectTakeLog(AEffect* effect) {
  static std::string taken;
  taken.swap(EffectOf(effect)->mLog);
  EffectOf(effect)->mLog.clear();
  return taken.c_str();
}

extern "C" QM_VST_EXPORT int QmTestEffectLargestBlock(AEffect* effect) {
  return EffectOf(effect)->mLargestBlock;
}

extern "C" QM_VST_EXPORT void QmTestEffectEditorGesture(AEffect* effect, int paramIdx,
                                                        double normalizedValue) {
  EffectOf(effect)->EditorGesture(paramIdx, normalizedValue);
}
