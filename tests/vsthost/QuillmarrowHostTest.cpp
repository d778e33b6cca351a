// The host driving Quillmarrow2 through its entry point, as a DAW would. Only what any build of the effect
// must satisfy is checked here; exact sample checks of the host live in the gain plug-in tests.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/vsthost/TestFiles.h"
#include "tools/vsthost/PluginInstance.h"
#include "tools/vsthost/PluginSettings.h"
#include "tools/vsthost/StateFile.h"

namespace {

using namespace vsthost;
using vsthost_test::ReadWav;
using vsthost_test::RunHost;
using vsthost_test::TempPath;

#ifdef QM_PLUGIN_PATH
constexpr const char* kPlugin = QM_PLUGIN_PATH;
#else
// A null path makes SetUp skip every test in this suite.
constexpr const char* kPlugin = nullptr;
#endif

class QuillmarrowHost : public ::testing::Test {
 protected:
  void SetUp() override {
    if (kPlugin == nullptr) GTEST_SKIP() << "Quillmarrow2 is not part of this build";
  }
};

TEST_F(QuillmarrowHost, InfoShowsAStereoEffectWithParametersAndPrograms) {
  const vsthost_test::RunResult run = RunHost({"info", kPlugin});
  ASSERT_EQ(run.status, 0) << run.err;
  // The info output must report two input and two output channels.
  EXPECT_NE(run.out.find("channels     2 in, 2 out"), std::string::npos) << run.out;
  auto plugin = PluginInstance::Load(kPlugin);
  EXPECT_GT(plugin->NumParams(), 0);
  EXPECT_GT(plugin->NumPrograms(), 0);
}

TEST_F(QuillmarrowHost, RendersEveryProgramToFiniteAudioWithItsTail) {
  const std::string inPath = TempPath("in.wav"), outPath = TempPath("out.wav");
  // A one-sample click at the start of 4410 frames, 0.1 s at 44100 Hz.
  vsthost_test::Audio click{44100, 1, 0, std::vector<float>(4410, 0.0f)};
  click.samples[0] = 1.0f;
  vsthost_test::WriteWav(inPath, click);
  auto plugin = PluginInstance::Load(kPlugin);
  for (int program = 0; program < plugin->NumPrograms(); ++program) {
    const vsthost_test::RunResult run = RunHost({"render", kPlugin, inPath, outPath, "--program",
                                                 std::to_string(program), "--tail", "0.5", "--quiet"});
    ASSERT_EQ(run.status, 0) << run.err;
    const vsthost_test::Audio out = ReadWav(outPath);
    ASSERT_EQ(out.channels, 2);
    // Input frames plus the 0.5 s tail: 4410 + 22050.
    ASSERT_EQ(out.Frames(), 4410u + 22050u);
    for (float v : out.samples) ASSERT_TRUE(std::isfinite(v)) << "program " << program;
  }
}

TEST_F(QuillmarrowHost, StateSurvivesSaveChangeLoadInEveryFormat) {
  for (StateFormat format : {StateFormat::Chunk, StateFormat::Fxp, StateFormat::Fxb}) {
    auto plugin = PluginInstance::Load(kPlugin);
    // Program 1 when there is more than one, so the saved state is not just the default selection.
    plugin->SetProgram(plugin->NumPrograms() > 1 ? 1 : 0);
    for (int i = 0; i < plugin->NumParams(); ++i)
      plugin->SetParam(i, static_cast<float>((i * 37) % 100) / 100.0f);
    const std::vector<uint8_t> saved = SaveState(*plugin, format);
    std::vector<float> values;
    for (int i = 0; i < plugin->NumParams(); ++i) values.push_back(plugin->GetParam(i));

    // Moves each parameter to its mirror value, so that the load has changes to undo.
    for (int i = 0; i < plugin->NumParams(); ++i) plugin->SetParam(i, 1.0f - values[i]);
    LoadState(*plugin, saved, "saved state");
    // Saving again must give the same bytes, which shows the load restored everything this format
    // holds.
    EXPECT_EQ(SaveState(*plugin, format), saved) << static_cast<int>(format);
    for (int i = 0; i < plugin->NumParams(); ++i) {
      EXPECT_NEAR(plugin->GetParam(i), values[i], 1e-6) << "parameter " << i;
    }
  }
}

TEST_F(QuillmarrowHost, EveryParameterAcceptsItsOwnDisplayText) {
  auto plugin = PluginInstance::Load(kPlugin);
  for (int i = 0; i < plugin->NumParams(); ++i) {
    const std::string shown = plugin->ParamDisplay(i);
    // Resolves the text the effect shows itself, then checks that setting the result brings back
    // that same text.
    const float value = ResolveParameterValue(*plugin, i, shown);
    plugin->SetParam(i, value);
    EXPECT_EQ(plugin->ParamDisplay(i), shown) << plugin->ParamName(i);
  }
}

}  // namespace
