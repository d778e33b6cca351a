// Redraw cost of the Quillmarrow 2 panel through the editor's timer cycle (scripted window system, so the
// figures are the drawing work alone, without a window system's copy to the screen).
#include <benchmark/benchmark.h>

#include <memory>

#include "effect/Quillmarrow2.h"
#include "effect/editor/Quillmarrow2Editor.h"
#include "framework/platform/IGraphicsWin.h"
#include "framework/platform/fake/FakeWindowSystem.h"

namespace {

struct OpenPanel {
  std::unique_ptr<Quillmarrow2> plugin{new Quillmarrow2(nullptr)};
  IGraphicsWin* editor = static_cast<IGraphicsWin*>(plugin->GetGUI());
  FakeWindowSystem* ws = new FakeWindowSystem;
  OpenPanel() {
    editor->ReplaceWindowSystem(std::unique_ptr<IWindowSystem>(ws));
    editor->OpenWindow(nullptr);
    for (int i = 0; i < 3; ++i) ws->Tick();
  }
};

/// Every control drawn: what opening the window costs.
void BM_FullRedraw(benchmark::State& state) {
  OpenPanel panel;
  for (auto _ : state) {
    panel.editor->MarkAllControlsDirty();
    panel.ws->Tick();
  }
  state.SetLabel("400 x 300, 42 controls");
}
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMicrosecond);

/// What the timer does 24 times a second while audio plays: the two meters change.
void BM_IdleTickTwoMeters(benchmark::State& state) {
  OpenPanel panel;
  double level = 0.0;
  for (auto _ : state) {
    level = level > 0.9 ? 0.1 : level + 0.05;
    panel.plugin->SetMeterLevels(level, 1.0 - level);
    panel.ws->Tick();
  }
}
BENCHMARK(BM_IdleTickTwoMeters)->Unit(benchmark::kMicrosecond);

/// A tick with nothing to draw.
void BM_IdleTickNothingDirty(benchmark::State& state) {
  OpenPanel panel;
  for (auto _ : state) panel.ws->Tick();
}
BENCHMARK(BM_IdleTickNothingDirty)->Unit(benchmark::kMicrosecond);

}  // namespace
