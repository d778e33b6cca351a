// The whole panel rendered headless and compared pixel for pixel with stored images.
// Regenerate the images on purpose only: QM_REGENERATE_GOLDEN=1 ctest -R editor_tests
// On a mismatch the rendered image is written to editor_golden_actual/ in the test's build folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/effect/EditorPanelFixture.h"
#include "tests/graphics/PngFiles.h"

namespace {

void ExpectMatchesGolden(const EditorPanelFixture& f, const std::string& name) {
#ifdef _WIN32
  // The stored images hold FreeType text; Windows draws its text with GDI.
  GTEST_SKIP() << "golden panel images are made with the Linux text renderer";
#endif
  const int W = f.editor->Width(), H = f.editor->Height();
  ASSERT_EQ(f.ws->screenWidth, W);
  ASSERT_EQ(f.ws->screenHeight, H);
  const std::string golden = std::string(QM_EDITOR_GOLDEN_DIR) + "/" + name + ".png";
  const char* regenerate = std::getenv("QM_REGENERATE_GOLDEN");
  if (regenerate && *regenerate == '1') {
    ASSERT_TRUE(WritePngFile(golden, f.ws->screen.data(), W, H, W));
    return;
  }
  std::vector<uint32_t> expected;
  int w = 0, h = 0;
  ASSERT_TRUE(ReadPngFile(golden, expected, w, h)) << golden;
  ASSERT_EQ(w, W);
  ASSERT_EQ(h, H);
  int differing = 0, firstX = -1, firstY = -1;
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      if ((f.ws->screen[size_t(y) * W + x] & 0xFFFFFFu) != (expected[size_t(y) * W + x] & 0xFFFFFFu)) {
        if (differing++ == 0) {
          firstX = x;
          firstY = y;
        }
      }
    }
  }
  if (differing) {
    std::filesystem::create_directories("editor_golden_actual");
    WritePngFile("editor_golden_actual/" + name + ".png", f.ws->screen.data(), W, H, W);
  }
  EXPECT_EQ(differing, 0) << name << ": first difference at (" << firstX << ", " << firstY
                          << "); actual image written to editor_golden_actual/" << name << ".png";
}

TEST(EditorGolden, PanelAtTheDefaults) {
  EditorPanelFixture f;
  ExpectMatchesGolden(f, "defaults");
}

TEST(EditorGolden, PanelAfterStepingToTheNextProgram) {
  EditorPanelFixture f;
  f.Click(139, 10);  // right program arrow: "Combs 1"
  f.Settle();
  ExpectMatchesGolden(f, "next_program");
}

TEST(EditorGolden, InformationPanelShown) {
  EditorPanelFixture f;
  f.Click(300, 25);  // title area
  f.Settle();
  ExpectMatchesGolden(f, "information_panel");
}

TEST(EditorGolden, MetersAtALevelAndEditedControls) {
  EditorPanelFixture f;
  f.plugin->SetMeterLevels(0.5, 0.8);
  f.Click(100, 25);                                                                     // first comb slider
  f.Click(273, 205);                                                                    // BASS CUT on
  f.Click(283, 243);                                                                    // TYPE: down arrow
  f.ws->Mouse(f.window, IWindowMessage::kLeftDown, 244, 94, IWindowMessage::kLeftBit);  // SIZE knob
  f.ws->Mouse(f.window, IWindowMessage::kMouseMove, 244, 74, IWindowMessage::kLeftBit);
  f.ws->Mouse(f.window, IWindowMessage::kLeftUp, 244, 74, 0);
  f.Settle();
  ExpectMatchesGolden(f, "meters_and_edits");
}

// The zoomed panels: the defaults with the edits above (text, knob angle, switch, meters) and the information
// panel, which lies over everything.
TEST(EditorGolden, ZoomedPanels) {
  for (int percent : {150, 200}) {
    SCOPED_TRACE(percent);
    EditorPanelFixture f(percent);
    const auto at = [percent](int v) { return ScaledLength(v, percent); };
    f.plugin->SetMeterLevels(0.5, 0.8);
    f.Click(at(100), at(25));
    f.Click(at(273), at(205));
    f.Click(at(283), at(243));
    f.ws->Mouse(f.window, IWindowMessage::kLeftDown, at(244), at(94), IWindowMessage::kLeftBit);
    f.ws->Mouse(f.window, IWindowMessage::kMouseMove, at(244), at(74), IWindowMessage::kLeftBit);
    f.ws->Mouse(f.window, IWindowMessage::kLeftUp, at(244), at(74), 0);
    f.Settle();
    ExpectMatchesGolden(f, "meters_and_edits_" + std::to_string(percent));
    f.Click(at(300), at(25));
    f.Settle();
    ExpectMatchesGolden(f, "information_panel_" + std::to_string(percent));
  }
  EditorPanelFixture reset(100);
}

}  // namespace
