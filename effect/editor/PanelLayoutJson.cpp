// Writes the panel's layout tables as JSON for scripts/draw-artwork, which prints the artwork under the
// controls: panel_layout_json OUTPUT_FILE. Run by the build.
#include <cstdio>
#include <string>

#include "effect/editor/PanelLayout.h"

namespace {

const char* KindName(PanelKind kind) {
  switch (kind) {
    case PanelKind::kBackground:
      return "background";
    case PanelKind::kFader:
      return "fader";
    case PanelKind::kKnob:
      return "knob";
    case PanelKind::kList:
      return "list";
    case PanelKind::kSwitch:
      return "switch";
    case PanelKind::kButton:
      return "button";
    case PanelKind::kMeter:
      return "meter";
  }
  return "";
}

/// A JSON string of text (the table's texts are plain ASCII without quotes or backslashes).
std::string Quoted(const char* text) {
  return text ? "\"" + std::string(text) + "\"" : "null";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: panel_layout_json OUTPUT_FILE\n");
    return 2;
  }
  FILE* out = std::fopen(argv[1], "w");
  if (!out) {
    std::fprintf(stderr, "panel_layout_json: cannot write %s\n", argv[1]);
    return 1;
  }
  std::fprintf(out, "{\n  \"width\": %d,\n  \"height\": %d,\n  \"images\": [\n", kPanelWidth, kPanelHeight);
  for (int i = 0; i < kNumPanelImages; ++i) {
    const PanelImage& m = kPanelImages[i];
    // The zooms it is drawn at besides 100 %, each with its own resource (the two images the editor does
    // not load too: the library carries every image at every zoom alike).
    std::string zooms;
    for (int percent : kPanelScales) {
      if (percent == 100) continue;
      zooms += std::string(zooms.empty() ? "" : ", ") + "{\"percent\": " + std::to_string(percent) +
               ", \"id\": " + std::to_string(PanelImageId(m, percent)) +
               ", \"file\": " + Quoted(PanelImageFile(m, percent).c_str()) + "}";
    }
    std::fprintf(out,
                 "    {\"id\": %d, \"file\": %s, \"width\": %d, \"height\": %d, \"frames\": %d, "
                 "\"zooms\": [%s]}%s\n",
                 m.id, Quoted(m.file).c_str(), m.width, m.height, m.frames, zooms.c_str(),
                 i + 1 < kNumPanelImages ? "," : "");
  }
  std::fprintf(out, "  ],\n  \"controls\": [\n");
  for (int i = 0; i < kNumEditorControls; ++i) {
    const PanelControl& c = kPanelControls[i];
    std::fprintf(
        out,
        "    {\"index\": %d, \"kind\": \"%s\", \"name\": %s, \"rect\": [%d, %d, %d, %d], \"binding\": %d, "
        "\"image\": %d, \"caption\": %s}%s\n",
        c.index, KindName(c.kind), Quoted(c.name).c_str(), c.rect.left, c.rect.top, c.rect.right,
        c.rect.bottom, c.binding, c.image, Quoted(c.caption).c_str(), i + 1 < kNumEditorControls ? "," : "");
  }
  std::fprintf(out, "  ]\n}\n");
  const bool ok = std::fclose(out) == 0;
  if (!ok) std::fprintf(stderr, "panel_layout_json: cannot write %s\n", argv[1]);
  return ok ? 0 : 1;
}
