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
  ASSERT_EQ(f.ws->screenWidth, 400);
  ASSERT_EQ(f.ws->screenHeight, 300);
  const std::string golden = std::string(QM_EDITOR_GOLDEN_DIR) + "/" + name + ".png";
  const char* regenerate = std::getenv("QM_REGENERATE_GOLDEN");
  if (regenerate && *regenerate == '1') {
    ASSERT_TRUE(WritePngFile(golden, f.ws->screen.data(), 400, 300, 400));
    return;
  }
  std::vector<uint32_t> expected;
  int w = 0, h = 0;
  ASSERT_TRUE(ReadPngFile(golden, expected, w, h)) << golden;
  ASSERT_EQ(w, 400);
  ASSERT_EQ(h, 300);
  int differing = 0, firstX = -1, firstY = -1;
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 400; ++x) {
      if ((f.ws->screen[size_t(y) * 400 + x] & 0xFFFFFFu) != (expected[size_t(y) * 400 + x] & 0xFFFFFFu)) {
        if (differing++ == 0) {
          firstX = x;
          firstY = y;
        }
      }
    }
  }
  if (differing) {
    std::filesystem::create_directories("editor_golden_actual");
    WritePngFile("editor_golden_actual/" + name + ".png", f.ws->screen.data(), 400, 300, 400);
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

}  // namespace
