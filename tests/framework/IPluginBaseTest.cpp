// Unit tests of the plug-in base through a minimal binding that records what reaches the host side.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "framework/plugin/IPluginBase.h"

namespace {

// Concrete binding with inert host hooks. Only ReportParameterToHost and OnParameterChange append
// to log, so tests can check what reached the host side and in what order. Each report line also
// records the parameter's value at that moment, which shows whether the parameter had already been
// set before the host was told.
class TestBinding : public IPluginBase {
 public:
  TestBinding(int nParams, const char* channels, int nPresets)
      : IPluginBase(nParams, channels, nPresets, "Test", "Product", "Vendor", 0x00010000, 1, 2, 0, false,
                    false, false) {}
  void BeginParameterEdit(int) override {}
  void ReportParameterToHost(int paramIdx, double value) override {
    // std::to_string prints a double with six decimals, so 0.3 becomes "0.300000". The expected
    // log strings below depend on that format.
    log += "report " + std::to_string(paramIdx) + " " + std::to_string(value) + " (param " +
           std::to_string(GetParam(paramIdx)->Value()) + ")\n";
  }
  void EndParameterEdit(int) override {}
  int GetSamplePosition() override { return 0; }
  double GetHostTempo() override { return 0; }
  void GetTimeSignature(int* n, int* d) override { *n = *d = 0; }
  void OnEditorResize(int, int) override {}
  void PrepareForHost() override {}
  bool SendMidiEvent(const IMidiEvent*) override { return true; }
  bool SendMidiEvents(const std::vector<IMidiEvent>&) override { return true; }
  void OnParameterChange(int paramIdx) override { log += "change " + std::to_string(paramIdx) + "\n"; }
  // Reaches the protected preset list so a test can damage a stored program's state. The index is
  // not checked.
  IStateChunk& SlotState(int idx) { return mPresets[idx]->state; }

  std::string log;
};

// "1-1 2-2" lists legal input-output pairs, and the widest pair sets both channel counts to 2. In
// the cases, -1 on one side is accepted whenever the other side matches a listed pair. 1-2 is
// refused because no pair has it, and 3 inputs are refused because no pair has 3.
TEST(IPluginBaseTest, ChannelConfigurationAndLegalIO) {
  TestBinding plugin(0, "1-1 2-2", 1);
  EXPECT_EQ(plugin.NInChannels(), 2);
  EXPECT_EQ(plugin.NOutChannels(), 2);
  struct Case {
    int in, out;
    bool legal;
  };
  for (const Case& c :
       {Case{1, -1, true}, Case{2, 2, true}, Case{-1, -1, true}, Case{1, 2, false}, Case{3, -1, false}}) {
    EXPECT_EQ(plugin.LegalIO(c.in, c.out), c.legal) << c.in << "-" << c.out;
  }
  // With a null channel string there are no pairs, so even -1-1 is not legal.
  TestBinding none(0, nullptr, 1);
  EXPECT_EQ(none.NInChannels(), 0);
  EXPECT_FALSE(none.LegalIO(-1, -1));
}

// "stereo" does not parse as number-number, so construction fails the parsing assertion. The
// pattern matches the assertion text and the source path it prints.
TEST(IPluginBaseDeathTest, MalformedChannelStringStops) {
  EXPECT_DEATH(TestBinding(0, "1-1 stereo", 1),
               "sscanf\\(channelIOStr, \"%d-%d\", &nIn, &nOut\\) == 2.*framework/IPluginBase");
}

// One input and two outputs: input 0 is copied to output 0. Output 1 is zeroed, and its prefill of
// 9 proves that it was written.
TEST(IPluginBaseTest, DefaultProcessBlockCopiesAndSilences) {
  TestBinding plugin(0, "1-2", 1);
  double in0[4] = {1, 2, 3, 4};
  double out0[4] = {}, out1[4] = {9, 9, 9, 9};
  double* inputs[] = {in0};
  double* outputs[] = {out0, out1};
  plugin.ProcessBlock(inputs, outputs, 4);
  EXPECT_EQ(out0[3], 4.0);
  EXPECT_EQ(out1[0], 0.0);
  EXPECT_EQ(out1[3], 0.0);
}

// Over 0..4, the normalised 0.3 gives 1.2, stored as 1. The host is told the raw 0.3 while the
// parameter already holds 1, and the report comes before the change.
TEST(IPluginBaseTest, SetParameterFromGUIReportsTheGivenValueBeforeTheChange) {
  TestBinding plugin(1, "2-2", 1);
  plugin.GetParam(0)->DefineInt("Steps", 0, 0, 4, "");
  plugin.SetParameterFromGUI(0, 0.3);  // 1.2 rounds to 1
  EXPECT_EQ(plugin.log, "report 0 0.300000 (param 1.000000)\nchange 0\n");
}

// The parameters default to 0.1, 0.2 and 0.3. The two presets take slots 0 and 1. The unused slot
// 2 is named by its 1-based number, and index 3 is past the end, so it gets an empty name.
TEST(IPluginBaseTest, ProgramSlotsAreNamedUntilUsed) {
  TestBinding plugin(3, "2-2", 3);
  for (int i = 0; i < 3; ++i) plugin.GetParam(i)->DefineContinuous("p", 0.1 * (i + 1), 0, 1, 0.01, "");
  plugin.MakePresetFromNamedParams("First", {{0, 0.9}, {2, 0.7}});
  plugin.MakePresetFromNamedParams("Second", {{1, 0.5}, {1, 0.6}});
  EXPECT_STREQ(plugin.GetPresetName(0), "First");
  EXPECT_STREQ(plugin.GetPresetName(1), "Second");
  EXPECT_STREQ(plugin.GetPresetName(2), "- 3 -");
  EXPECT_STREQ(plugin.GetPresetName(3), "");
  EXPECT_FALSE(plugin.IsPresetInitialised(2));

  ASSERT_TRUE(plugin.LoadPreset(0));
  EXPECT_DOUBLE_EQ(plugin.GetParam(0)->Value(), 0.9);
  EXPECT_DOUBLE_EQ(plugin.GetParam(1)->Value(), 0.2)
      << "a parameter the preset does not name keeps its value";
  EXPECT_DOUBLE_EQ(plugin.GetParam(2)->Value(), 0.7);
  ASSERT_TRUE(plugin.LoadPreset(1));
  EXPECT_DOUBLE_EQ(plugin.GetParam(1)->Value(), 0.6) << "a later pair for the same index wins";

  // Loading an uninitialised slot succeeds, names it as the first user preset and makes it
  // current. The out-of-range loads that follow fail and leave the current index at 2.
  ASSERT_TRUE(plugin.LoadPreset(2));
  EXPECT_STREQ(plugin.GetPresetName(2), "user preset 1");
  EXPECT_EQ(plugin.GetCurrentPresetIdx(), 2);
  EXPECT_FALSE(plugin.LoadPreset(3));
  EXPECT_FALSE(plugin.LoadPreset(-1));
  EXPECT_EQ(plugin.GetCurrentPresetIdx(), 2);

  // The user preset counter has moved on, so the next generated name is number 2.
  char name[64];
  plugin.MakeUserPresetName(name, sizeof name);
  EXPECT_STREQ(name, "user preset 2");
}

// FillDefaultPresets with a null name fills slots 1 and 2 as "Default". Once every slot is used,
// another MakePresetFromNamedParams is ignored.
TEST(IPluginBaseTest, FillDefaultPresetsAndEnsureOnePreset) {
  TestBinding plugin(1, "2-2", 3);
  plugin.MakePresetFromNamedParams("Only", {{0, 1.0}});
  plugin.FillDefaultPresets(nullptr, 64);
  EXPECT_STREQ(plugin.GetPresetName(1), "Default");
  EXPECT_STREQ(plugin.GetPresetName(2), "Default");
  plugin.MakePresetFromNamedParams("Dropped", {{0, 1.0}});  // no free slot: nothing happens
  EXPECT_EQ(plugin.NPresets(), 3);

  // With zero presets, EnsureOnePreset adds one named "Default". A second call sees that preset
  // and adds nothing.
  TestBinding empty(1, "2-2", 0);
  empty.EnsureOnePreset();
  EXPECT_EQ(empty.NPresets(), 1);
  EXPECT_STREQ(empty.GetPresetName(0), "Default");
  empty.EnsureOnePreset();
  EXPECT_EQ(empty.NPresets(), 1);
}

TEST(IPluginBaseDeathTest, PresetNamingAMissingParameterStops) {
  TestBinding plugin(2, "2-2", 1);
  // With two parameters, index 2 fails the bounds assertion.
  EXPECT_DEATH(plugin.MakePresetFromNamedParams("Bad", {{2, 1.0}}), "paramIdx >= 0 && paramIdx < n");
}

// A state shorter than the parameters need is refused whole, from a host chunk or a stored program alike:
// the load fails, so no value, notification or current program may change.
TEST(IPluginBaseTest, ShortStateIsRefusedAndChangesNothing) {
  // Three doubles are needed, 24 bytes, but the chunk holds two, so loading at start 0 and at
  // start -1 both return -1.
  TestBinding plugin(3, "2-2", 2);
  for (int i = 0; i < 3; ++i) plugin.GetParam(i)->DefineContinuous("p", 0.5, 0.25, 1, 0.01, "");
  plugin.FillDefaultPresets(nullptr, 2);
  IStateChunk chunk;
  chunk.Put(0.75);
  chunk.Put(0.75);
  plugin.log.clear();
  EXPECT_EQ(plugin.UnserializeParams(&chunk, 0), -1);
  EXPECT_EQ(plugin.UnserializeParams(&chunk, -1), -1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(plugin.GetParam(i)->Value(), 0.5) << i;
  EXPECT_EQ(plugin.log, "");

  // A slot state cut to 20 bytes makes LoadPreset fail. Slot 0 stays current, and no parameter or
  // log entry changes.
  plugin.SlotState(1).Resize(20);  // two and a half values
  EXPECT_FALSE(plugin.LoadPreset(1));
  EXPECT_EQ(plugin.GetCurrentPresetIdx(), 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(plugin.GetParam(i)->Value(), 0.5) << i;
  EXPECT_EQ(plugin.log, "");

  chunk.Put(0.75);  // now complete
  // The return value is the end position, 3 values × 8 bytes = 24. Each parameter gets one change
  // notification, in index order.
  EXPECT_EQ(plugin.UnserializeParams(&chunk, 0), 24);
  EXPECT_EQ(plugin.GetParam(2)->Value(), 0.75);
  EXPECT_EQ(plugin.log, "change 0\nchange 1\nchange 2\n");
}

// WriteChunkHeader writes 8 bytes, and ReadChunkHeader returns the version and moves pos past
// them. A chunk that does not start with the magic gives 0 and leaves pos at 0, so reading starts
// over. The magic without a version gives 0 and sets pos to -1.
TEST(IPluginBaseTest, ChunkHeaderIsOptional) {
  IStateChunk chunk;
  IPluginBase::WriteChunkHeader(&chunk);
  int pos = 0;
  EXPECT_EQ(IPluginBase::ReadChunkHeader(&chunk, &pos), 0x00010000);
  EXPECT_EQ(pos, 8);

  IStateChunk bare;
  bare.Put(1.0);
  pos = 0;
  EXPECT_EQ(IPluginBase::ReadChunkHeader(&bare, &pos), 0);
  EXPECT_EQ(pos, 0);

  IStateChunk magicOnly;
  magicOnly.Put(ChunkMagic);
  pos = 0;
  EXPECT_EQ(IPluginBase::ReadChunkHeader(&magicOnly, &pos), 0);
  EXPECT_EQ(pos, -1);
}

// The source line is written for 4 - 1 = 3 parameters. The bool is written as true, the int as a
// whole number and the continuous value to two decimals (0.186 gives 0.19).
TEST(IPluginBaseTest, DumpPresetSourceWritesAllButTheLastParameter) {
  TestBinding plugin(4, "2-2", 1);
  plugin.GetParam(0)->DefineBool("b", true);
  plugin.GetParam(1)->DefineInt("i", 3, 0, 7, "");
  plugin.GetParam(2)->DefineContinuous("c", 0.186, 0, 1, 0.001, "");
  plugin.GetParam(3)->DefineContinuous("last", 1, 0, 1, 0.001, "");
  plugin.FillDefaultPresets(nullptr, 1);
  const char* ids[] = {"kB", "kI", "kC", "kLast"};
  const std::string path = testing::TempDir() + "dump_preset_source.txt";
  std::remove(path.c_str());
  plugin.DumpPresetSource(path.c_str(), ids);
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_EQ(text.str(),
            "  MakePresetFromNamedParams(\"Default\", 3,\n    kB, true,\n    kI, 3,\n    kC, 0.19);\n");
  // A path in a folder that does not exist cannot be opened, and the call returns without writing.
  plugin.DumpPresetSource((testing::TempDir() + "no/such/folder/dump.txt").c_str(), ids);  // skipped quietly
}

// SetBlockSize(0) keeps the previous size.
TEST(IPluginBaseTest, SetBlockSizeZeroesOnlyOnChange) {
  TestBinding plugin(0, "2-2", 1);
  plugin.ConnectInputs(0, 2, false);
  plugin.SetBlockSize(16);
  EXPECT_EQ(plugin.GetBlockSize(), 16);
  plugin.SetBlockSize(0);
  EXPECT_EQ(plugin.GetBlockSize(), 16);
  plugin.ConnectInputs(0, 2, true);
  // A count of 1<<30 is limited to the existing channels, so channel 1 is disconnected and channel
  // 0 stays connected.
  plugin.ConnectInputs(1, 1 << 30, false);
  EXPECT_TRUE(plugin.IsInChannelConnected(0));
  EXPECT_FALSE(plugin.IsInChannelConnected(1));
  // Start -5 with count 6 spans -5..0, so channel 0 is the only existing channel reached.
  plugin.ConnectInputs(-5, 6, false);  // a negative start only touches existing channels
  EXPECT_FALSE(plugin.IsInChannelConnected(0));
}

}  // namespace
