#include "effect/editor/Quillmarrow2Editor.h"

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "effect/Quillmarrow2Params.h"
#include "effect/editor/APList.h"
#include "framework/graphics/IBitmapControls.h"
#include "framework/graphics/IFaderControl.h"
#include "framework/graphics/IKnobControls.h"
#include "framework/platform/IGraphicsWin.h"
#include "framework/platform/Platform.h"
#include "framework/plugin/IPluginBase.h"

namespace {

constexpr double kKnobMinAngle = -2.356194490192345;  // -3/4 pi
constexpr double kKnobMaxAngle = 2.356194490192345;
constexpr double kKnobGearing = 5.0;

// ---- The process-wide random generator of the randomise buttons ----

struct RandomSource {
  std::mutex lock;
  std::mt19937 generator;
  RandomSource() { Seed(unsigned(std::time(nullptr))); }
  void Seed(unsigned seed) {
    generator.seed(seed);
    generator.discard(37);
  }
};

// Seeded during static initialisation, when the library is loaded.
RandomSource gRandom;

}  // namespace

float Quillmarrow2RandomValue(float lo, float hi) {
  uint32_t bits;
  {
    std::lock_guard<std::mutex> guard(gRandom.lock);
    bits = uint32_t(gRandom.generator());
  }
  const float u = float(double(bits) / 4294967296.0);
  return lo + u * (hi - lo);
}

void Quillmarrow2SeedRandom(unsigned seed) {
  std::lock_guard<std::mutex> guard(gRandom.lock);
  gRandom.Seed(seed);
}

const char* Quillmarrow2DumpPath() {
#ifdef _WIN32
  return "c:dumpfile.txt";
#else
  static std::string path;
  const char* home = std::getenv("HOME");
  if (!home || !*home) return "";
  path = std::string(home) + "/dumpfile.txt";
  return path.c_str();
#endif
}

namespace {

// The zoom every new editor of the process opens at: the last one the user chose, 0 before any choice.
std::atomic<int> gChosenScale{0};

IBounds BoundsOf(const PanelRect& r, int percent) {
  return IBounds(ScaledLength(r.left, percent), ScaledLength(r.top, percent), ScaledLength(r.right, percent),
                 ScaledLength(r.bottom, percent));
}

/// The image at the zoom: the resource the artwork script drew for it (at 100 %, the image itself). Every
/// frame of a framed image is ScaledLength(frame height) pixels high, so frame n starts where the controls
/// look for it.
IBitmapRef ImageAtScale(IGraphics* editor, const PanelImage& image, int percent) {
  // Editors of several instances may zoom at once, each on its own thread: one decodes, the others wait.
  static std::mutex loading;
  std::lock_guard<std::mutex> guard(loading);
  return editor->LoadBitmap(PanelImageId(image, percent), PanelImageFile(image, percent).c_str(),
                            image.frames);
}

/// The control a layout entry describes, at the zoom, with the panel's images (by resource id).
IControl* MakeControl(IPluginBase* p, const PanelControl& c, const IBitmapRef* images,
                      const PanelMeterLevels& meters, int percent) {
  const IBitmapRef& image = images[c.image - kImageKnob];
  const IBounds rect = BoundsOf(c.rect, percent);
  const int x = rect.left, y = rect.top;
  switch (c.kind) {
    case PanelKind::kFader:
      return new IFaderControl(p, x, y, rect.Width(), c.binding, image, 1);
    case PanelKind::kKnob:
      return new IKnobRotaterControl(p, x, y, c.binding, image, kKnobMinAngle, kKnobMaxAngle, 0, 0,
                                     kKnobGearing);
    case PanelKind::kList: {
      const ITextStyle listStyle(ScaledLength(12, percent), IRgba(255, 180, 180, 180), "Lucida Console", 0, 0,
                                 0);
      return new APList(p, rect, c.binding, listStyle, image, images[c.image2 - kImageKnob], "",
                        c.itemsPerColumn, true, percent);
    }
    case PanelKind::kSwitch:
      return new ISwitchControl(p, x, y, c.binding, image, 0);
    case PanelKind::kButton:
      return new IContactControl(p, x, y, c.binding, image, 0);
    case PanelKind::kMeter:
      return new ILevelMeterControl(p, x, y, image, c.binding == 0 ? meters.left : meters.right, 0);
    case PanelKind::kBackground:
      break;
  }
  return nullptr;
}

/// Adds the panel's controls at the zoom to an editor that has none.
void AddPanelControls(IGraphics* editor, IPluginBase* p, const PanelMeterLevels& meters, int percent) {
  editor->SetScalePercent(percent);
  // Images by resource id (100 .. 114), loaded in the table's order, the background first.
  IBitmapRef images[kImageRightArrow - kImageKnob + 1];
  for (int i = 0; i < kNumPanelImages; ++i) {
    const PanelImage& image = kPanelImages[i];
    if (!image.loaded) continue;
    if (image.id == kImageBackground && percent == 100) {
      editor->SetBackground(image.id, image.file);
    } else {
      images[image.id - kImageKnob] = ImageAtScale(editor, image, percent);
    }
  }
  for (const PanelControl& c : kPanelControls) {
    if (c.kind == PanelKind::kBackground) {
      if (percent != 100) {
        editor->AddControl(
            new IBitmapControl(p, 0, 0, -1, images[kImageBackground - kImageKnob], IBlendStyle::BlendCopy));
      }
    } else {
      editor->AddControl(MakeControl(p, c, images, meters, percent));
    }
    editor->GetControl(c.index)->SetPromptDisabled(!c.promptEnabled);
  }
  editor->BuildVisibilityTable(kNumParams, -99, -87);
  editor->SetVisibilityGroup(kCmdHideInfo, kInfoPanelGroup);
}

}  // namespace

bool IsPanelScale(int percent) {
  for (int scale : kPanelScales) {
    if (scale == percent) return true;
  }
  return false;
}

int NearestPanelScale(int percent) {
  int best = kPanelScales[0];
  for (int scale : kPanelScales) {
    if (std::abs(scale - percent) < std::abs(best - percent)) best = scale;
  }
  return best;
}

int Quillmarrow2ChosenScale() {
  return gChosenScale.load();
}

void Quillmarrow2ForgetChosenScale() {
  gChosenScale.store(0);
}

int Quillmarrow2StartScale() {
  if (const int chosen = gChosenScale.load()) return chosen;
  // Once per process: on X11 the question costs a display connection.
  static const int desktop = NearestPanelScale(CreatePlatformWindowSystem()->DesktopScalePercent(nullptr));
  return desktop;
}

IGraphics* MakeQuillmarrow2Editor(IPluginBase& plugin, void* moduleInstance, const PanelMeterLevels& meters,
                                  int percent) {
  if (!IsPanelScale(percent)) percent = 100;
  IPluginBase* p = &plugin;
  IGraphicsWin* editor = new IGraphicsWin(p, ScaledLength(kPanelWidth, percent),
                                          ScaledLength(kPanelHeight, percent), 0, moduleInstance);
  AddPanelControls(editor, p, meters, percent);
  // A right-click on the background offers the zooms.
  IBackgroundMenu zoomMenu;
  for (int scale : kPanelScales) zoomMenu.items.push_back("Zoom " + std::to_string(scale) + " %");
  zoomMenu.checked = [editor] {
    for (size_t k = 0; k < std::size(kPanelScales); ++k) {
      if (kPanelScales[k] == editor->ScalePercent()) return int(k);
    }
    return -1;
  };
  zoomMenu.choose = [p, meters](int item) { ZoomQuillmarrow2Editor(*p, meters, kPanelScales[item]); };
  editor->SetBackgroundMenu(std::move(zoomMenu));
  plugin.AttachEditor(editor);
  editor->HideGroup(kInfoPanelGroup, true);
  return editor;
}

bool ZoomQuillmarrow2Editor(IPluginBase& plugin, const PanelMeterLevels& meters, int percent, bool remember) {
  IGraphics* editor = plugin.GetGUI();
  if (!editor || !IsPanelScale(percent)) return false;
  if (remember) gChosenScale.store(percent);
  if (percent == editor->ScalePercent()) return true;
  // The new controls take over what the old ones showed: values, defaults (the first value a control
  // receives becomes its default, so they cannot come from the plug-in again) and the information panel.
  // The images are decoded before the lock is taken (the first time at a zoom takes a few milliseconds);
  // the controls are swapped under it, as hosts hand values to them from other threads.
  for (int i = 0; i < kNumPanelImages; ++i) {
    if (kPanelImages[i].loaded) ImageAtScale(editor, kPanelImages[i], percent);
  }
  IPluginLockGuard guard(plugin.Lock());
  struct Shown {
    double value, defaultValue;
  };
  std::vector<Shown> shown;
  for (int i = 0; i < editor->NControls(); ++i) {
    shown.push_back({editor->GetControl(i)->GetValue(), editor->GetControl(i)->DefaultValue()});
  }
  const bool infoHidden = editor->IsGroupHidden(kInfoPanelGroup);
  editor->Resize(ScaledLength(kPanelWidth, percent), ScaledLength(kPanelHeight, percent));
  AddPanelControls(editor, &plugin, meters, percent);
  for (int i = 0; i < editor->NControls() && i < int(shown.size()); ++i) {
    editor->GetControl(i)->SetValue(shown[size_t(i)].value);
    editor->GetControl(i)->SetDefaultValue(shown[size_t(i)].defaultValue);
  }
  editor->HideGroup(kInfoPanelGroup, infoHidden);
  editor->MarkAllControlsDirty();
  return true;
}
