// The host as the plug-in sees it: start-up and shutdown order, the callback's answers, the time
// information, block slicing, recorded edit gestures and load failures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "tests/vsthost/TestFiles.h"
#include "tools/vsthost/HostError.h"
#include "tools/vsthost/PluginInstance.h"

namespace vsthost {
namespace {

using vsthost_test::ReadText;
using vsthost_test::TempPath;

// getline splits on newlines, so a trailing newline adds no empty last entry.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Points the gain plug-in's call log at a fresh file for the scope of a test.
class CallLog {
 public:
  // Set before any plug-in loads, because the plug-in reads the variable on each log call; the
  // destructor clears it so later tests stop logging.
  CallLog() : mPath(TempPath("calls.log")) { vsthost_test::SetEnvironment("VSTHOST_TEST_LOG", mPath); }
  ~CallLog() { vsthost_test::SetEnvironment("VSTHOST_TEST_LOG", ""); }
  std::vector<std::string> Lines() const { return vsthost::Lines(ReadText(mPath)); }

 private:
  std::string mPath;
};

TEST(PluginInstance, StartsProcessesAndStopsInTheOrderHostsUse) {
  CallLog log;
  {
    HostSettings settings;
    settings.sampleRate = 48000;
    settings.blockSize = 256;
    // Loading alone runs open, sample rate, block size and resume, as the first log lines show.
    auto plugin = PluginInstance::Load(GAIN_PLUGIN, settings);
    std::vector<float> in(512), out(512);
    float* ins[] = {in.data(), in.data()};
    float* outs[] = {out.data(), out.data()};
    plugin->Process(ins, outs, 256);
    plugin->Process(ins, outs, 256);
  }
  // Transport flags: playing, nanos, ppq, tempo, bars and time signature valid; "changed" on the first block.
  const std::vector<std::string> expected = {
      "open host=2400 product=vsthost vendorVersion=1000 other=0",
      "samplerate 48000",
      "blocksize 256",
      "mains 1",
      "wantmidi 1",
      "process 256 pos=0 rate=48000 tempo=120.0 sig=4/4 ppq=0.0000 bar=0.0 flags=0x2F03",
      "process 256 pos=256 rate=48000 tempo=120.0 sig=4/4 ppq=0.0107 bar=0.0 flags=0x2F02",
      "mains 0",
      "close",
  };
  // The plug-in was destroyed at the end of the inner scope, so suspend and close are already
  // logged. The second block's ppq is 256/48000 s at 2 beats per second, which is 0.0107.
  EXPECT_EQ(log.Lines(), expected);
}

TEST(PluginInstance, TimeAdvancesWithTheAudioInBlocksNoLongerThanAnnounced) {
  CallLog log;
  HostSettings settings;
  settings.sampleRate = 1000;  // 2 beats per second at 120 bpm: bars of 2 s
  // A block size below the request makes the host slice the 4000 frames into 1500, 1500 and 1000.
  settings.blockSize = 1500;
  settings.doublePrecision = true;
  auto plugin = PluginInstance::Load(GAIN_PLUGIN, settings);
  std::vector<double> in(4000), out(4000);
  double* ins[] = {in.data(), in.data()};
  double* outs[] = {out.data(), out.data()};
  plugin->ProcessDouble(ins, outs, 4000);  // more than one block: sliced
  // The position advances by every frame processed, not just by the last slice.
  EXPECT_EQ(plugin->SamplePosition(), 4000.0);

  std::vector<std::string> seen;
  for (const std::string& line : log.Lines()) {
    if (line.rfind("process", 0) == 0 || line.rfind("precision", 0) == 0 || line.rfind("mains", 0) == 0) {
      seen.push_back(line);
    }
  }
  // Each slice's ppq is its start in beats: 1500 frames = 1.5 s = 3 beats and 3000 frames = 6
  // beats, inside the bar that began at beat 4 in 4/4.
  const std::vector<std::string> expected = {
      "precision 1",
      "mains 1",
      "process 1500 pos=0 rate=1000 tempo=120.0 sig=4/4 ppq=0.0000 bar=0.0 flags=0x2F03",
      "process 1500 pos=1500 rate=1000 tempo=120.0 sig=4/4 ppq=3.0000 bar=0.0 flags=0x2F02",
      "process 1000 pos=3000 rate=1000 tempo=120.0 sig=4/4 ppq=6.0000 bar=4.0 flags=0x2F02",
  };
  EXPECT_EQ(seen, expected);
}

TEST(PluginInstance, RecordsEditGesturesAndAutomation) {
  auto plugin = PluginInstance::Load(GAIN_PLUGIN);
  // True because the plug-in asked for MIDI on resume and the host answered 1.
  EXPECT_TRUE(plugin->WantsMidi());
  plugin->Dispatch(effVendorSpecific, 2);  // the test plug-in plays a gesture on parameter 0
  ASSERT_EQ(plugin->Events().size(), 3u);
  EXPECT_EQ(plugin->Events()[0].kind, HostEvent::BeginEdit);
  EXPECT_EQ(plugin->Events()[1].kind, HostEvent::Automate);
  EXPECT_EQ(plugin->Events()[1].index, 0);
  EXPECT_EQ(plugin->Events()[1].value, 0.75f);
  EXPECT_EQ(plugin->Events()[2].kind, HostEvent::EndEdit);
  // The plug-in stored the value itself before automating, so reading it back gives 0.75.
  EXPECT_EQ(plugin->GetParam(0), 0.75f);
}

TEST(PluginInstance, ReadsIdentityParametersAndPrograms) {
  auto plugin = PluginInstance::Load(GAIN_PLUGIN);
  EXPECT_EQ(plugin->EffectName(), "Test Gain");
  EXPECT_EQ(FourCharacters(plugin->UniqueId()), "QmGn");
  EXPECT_EQ(FourCharacters(0x41000142), "A??B");
  EXPECT_EQ(plugin->ParamName(1), "Polarity");
  // Unity's Gain of 0.5 displays as 2*0.5.
  EXPECT_EQ(plugin->ParamDisplay(0), "1.000");
  EXPECT_EQ(plugin->ProgramNames(), (std::vector<std::string>{"Unity", "Half", "Inverted"}));
}

TEST(PluginInstance, ProcessesThroughTheAccumulatingEntryWhenReplacingIsMissing) {
  auto plugin = PluginInstance::Load(GAIN_PLUGIN);
  // Clearing the flag sends the host to the process entry, which adds into the output buffers.
  plugin->Effect()->flags &= ~effFlagsCanReplacing;  // as a pre-2.4 plug-in declares itself
  std::vector<float> in = {0.25f, -0.5f}, left = {9.0f, 9.0f}, right = {9.0f, 9.0f};
  float* ins[] = {in.data(), in.data()};
  float* outs[] = {left.data(), right.data()};
  // With Unity gain 1 the expected output equals the input; had the 9s stayed, the results would
  // be 9.25 and 8.5.
  plugin->Process(ins, outs, 2);
  EXPECT_EQ(left, in);  // the stale 9s were cleared before accumulating
  EXPECT_EQ(right, in);
}

TEST(PluginInstance, RefusesWhatIsNotALoadablePlugin) {
  const std::string textFile = TempPath("not-a-library.so");
  vsthost_test::WriteBytes(textFile, {'h', 'i', '\n'});
  const struct {
    std::string path;
    std::string message;
  } cases[] = {
      {"/no/such/plugin.so", "cannot read plug-in '/no/such/plugin.so': No such file or directory"},
      {::testing::TempDir(), "it is a directory"},
      {textFile, "cannot load plug-in '" + textFile + "'"},
      {NO_ENTRY_LIBRARY, "exports no VSTPluginMain (nor main) entry point"},
      {NULL_ENTRY_PLUGIN, "returned no effect (null)"},
      {BAD_MAGIC_PLUGIN, "bad magic 0x12345678"},
  };
  // Each path must throw a HostError whose text contains the expected fragment, and a load that
  // succeeds fails the case.
  for (const auto& c : cases) {
    try {
      PluginInstance::Load(c.path);
      ADD_FAILURE() << c.path << " loaded";
    } catch (const HostError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace vsthost
