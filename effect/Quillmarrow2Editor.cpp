/*
 * Builds the plug-in's editor from the layout tables. Each loaded image becomes either the
 * background or a bitmap kept in a slot found from its resource id. Each layout entry then becomes
 * a control of its kind, added in table order, and its prompt setting is applied. The editor is
 * attached to the plug-in, its visibility table is built, and the information panel group is
 * hidden. The file also keeps the process-wide generator behind the randomise buttons, shared
 * under one mutex, and works out where the preset dump is written.
 */
#include "effect/Quillmarrow2Editor.h"

#include <cstdlib>
#include <ctime>
#include <mutex>
#include <random>
#include <string>

#include "effect/APList.h"
#include "effect/Quillmarrow2Params.h"
#include "framework/graphics/IBitmapControls.h"
#include "framework/graphics/IFaderControl.h"
#include "framework/graphics/IKnobControls.h"
#include "framework/platform/IGraphicsWin.h"
#include "framework/plugin/IPluginBase.h"

namespace {

constexpr double kKnobMinAngle = -2.356194490192345;  // -3/4 pi
constexpr double kKnobMaxAngle = 2.356194490192345;
constexpr double kKnobGearing = 5.0;

// ---- The process-wide random generator of the randomise buttons ----

struct RandomSource {
  // Quillmarrow2RandomValue and Quillmarrow2SeedRandom both take this lock before touching the
  // generator.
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
  // Dividing by 2^32 gives a double in [0, 1). Near the top, the conversion to float can round up
  // to 1.0, so the result can reach hi. For example, bits 0 gives lo and bits 2^31 gives the
  // midpoint.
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
  // The string is static so the returned pointer outlives the call; each later call overwrites it.
  static std::string path;
  const char* home = std::getenv("HOME");
  // An unset or empty HOME yields the empty string rather than a path at the filesystem root.
  if (!home || !*home) return "";
  path = std::string(home) + "/dumpfile.txt";
  return path.c_str();
#endif
}

namespace {

IBounds BoundsOf(const PanelRect& r) {
  return IBounds(r.left, r.top, r.right, r.bottom);
}

/// The control a layout entry describes, with the panel's images (by resource id).
IControl* MakeControl(IPluginBase* p, const PanelControl& c, const IBitmapRef* images,
                      const PanelMeterLevels& meters) {
  // Slots are resource id minus kImageKnob, so c.image must be one of the ids 100 .. 114. For
  // example, kImageSwitch (108) uses slot 8.
  const IBitmapRef& image = images[c.image - kImageKnob];
  const int x = c.rect.left, y = c.rect.top;
  switch (c.kind) {
    case PanelKind::kFader:
      // The fader's length is the width of its layout rectangle.
      return new IFaderControl(p, x, y, c.rect.right - c.rect.left, c.binding, image, 1);
    case PanelKind::kKnob:
      return new IKnobRotaterControl(p, x, y, c.binding, image, kKnobMinAngle, kKnobMaxAngle, 0, 0,
                                     kKnobGearing);
    case PanelKind::kList: {
      const ITextStyle listStyle(12, IRgba(255, 180, 180, 180), "Lucida Console", 0, 0, 0);
      return new APList(p, BoundsOf(c.rect), c.binding, listStyle, image, images[c.image2 - kImageKnob], "",
                        c.itemsPerColumn, true);
    }
    case PanelKind::kSwitch:
      return new ISwitchControl(p, x, y, c.binding, image, 0);
    case PanelKind::kButton:
      return new IContactControl(p, x, y, c.binding, image, 0);
    case PanelKind::kMeter:
      // Binding 0 selects the left level; any other binding selects the right.
      return new ILevelMeterControl(p, x, y, image, c.binding == 0 ? meters.left : meters.right, 0);
    case PanelKind::kBackground:
      // Background entries get no control here; the background image is set while the images load.
      break;
  }
  return nullptr;
}

}  // namespace

IGraphics* MakeQuillmarrow2Editor(IPluginBase& plugin, void* moduleInstance, const PanelMeterLevels& meters) {
  IPluginBase* p = &plugin;
  IGraphicsWin* editor = new IGraphicsWin(p, kPanelWidth, kPanelHeight, 0, moduleInstance);

  // Images by resource id (100 .. 114), loaded in the table's order, the background first.
  IBitmapRef images[kImageRightArrow - kImageKnob + 1];
  // Entries not marked loaded leave their slot default-constructed.
  for (int i = 0; i < kNumPanelImages; ++i) {
    const PanelImage& image = kPanelImages[i];
    if (!image.loaded) continue;
    if (image.id == kImageBackground) {
      editor->SetBackground(image.id, image.file);
    } else {
      images[image.id - kImageKnob] = editor->LoadBitmap(image.id, image.file, image.frames);
    }
  }

  for (const PanelControl& c : kPanelControls) {
    // Background entries add nothing, but their prompt setting is still applied through c.index,
    // so that index must name a control the editor already holds.
    if (c.kind != PanelKind::kBackground) editor->AddControl(MakeControl(p, c, images, meters));
    editor->GetControl(c.index)->SetPromptDisabled(!c.promptEnabled);
  }

  plugin.AttachEditor(editor);

  editor->BuildVisibilityTable(kNumParams, -99, -87);
  // The hide-information command is tied to the information panel's group before that group is
  // hidden, so the panel starts out of view.
  editor->SetVisibilityGroup(kCmdHideInfo, kInfoPanelGroup);
  editor->HideGroup(kInfoPanelGroup, true);
  return editor;
}
