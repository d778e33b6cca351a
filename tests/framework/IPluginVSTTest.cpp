// The binding's host-facing operations, called as an effect calls them, against a recording host.
#include <gtest/gtest.h>

#include "framework/vst2/IPluginVST.h"
#include "tests/host/RecordingHost.h"

namespace {

// VST binding whose host callback is the recording host. It has one parameter, the pairs 2-2 and
// 4-4, and an initial latency of 64, read back later as initialDelay.
class QuadEffect : public IPluginVST {
 public:
  QuadEffect()
      : IPluginVST(RecordingHost::Callback, 1, "2-2 4-4", 1, "Quad", "", "", 0x00010000, 1, 2, 64, false,
                   false, false) {
    GetParam(0)->DefineContinuous("p", 0.5, 0, 1, 0.01, "");
  }
};

// The host is a shared singleton, so each test resets its recorded calls and answers first.
class IPluginVSTTest : public ::testing::Test {
 protected:
  void SetUp() override { host().Reset(); }
  static RecordingHost& host() { return RecordingHost::Instance(); }
};

// Each of the three queries makes one audioMasterGetTime call. The tempo call asks with the
// tempo-valid flag and the time-signature call with the time-signature flag. The sample position
// is truncated, so 4410.9 gives 4410.
TEST_F(IPluginVSTTest, TimeQueriesReadTheHostsTimeInfo) {
  QuadEffect plugin;
  host().timeInfo.samplePos = 4410.9;
  host().timeInfo.tempo = 128.0;
  host().timeInfo.timeSigNumerator = 7;
  host().timeInfo.timeSigDenominator = 8;
  host().timeInfo.flags = kVstTempoValid | kVstTimeSigValid;
  EXPECT_EQ(plugin.GetSamplePosition(), 4410);
  EXPECT_EQ(plugin.GetHostTempo(), 128.0);
  int num = -1, den = -1;
  plugin.GetTimeSignature(&num, &den);
  EXPECT_EQ(num, 7);
  EXPECT_EQ(den, 8);
  auto calls = host().Calls(audioMasterGetTime);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[1].value, kVstTempoValid);
  EXPECT_EQ(calls[2].value, kVstTimeSigValid);

  // Without the valid flags, tempo and signature read as 0. A negative sample position reads 0, as
  // does a host that gives no time info. 1e12 is clamped to the int maximum.
  host().timeInfo.flags = 0;
  host().timeInfo.samplePos = -5;
  EXPECT_EQ(plugin.GetSamplePosition(), 0);
  EXPECT_EQ(plugin.GetHostTempo(), 0.0);
  plugin.GetTimeSignature(&num, &den);
  EXPECT_EQ(num, 0);
  EXPECT_EQ(den, 0);
  host().answerTime = false;
  EXPECT_EQ(plugin.GetSamplePosition(), 0);
  host().timeInfo.samplePos = 1e12;
  host().answerTime = true;
  EXPECT_EQ(plugin.GetSamplePosition(), 2147483647);
}

// GetHostVersion(false) gives a packed form and true gives the decimal number the host reported.
// The product string is asked for only once across all three queries. The effect's own 0x00010000
// reads 10000 in decimal form.
TEST_F(IPluginVSTTest, HostVersionIsAskedOnce) {
  QuadEffect plugin;
  host().productString = "Cubase VST";
  host().vendorVersion = 10203;
  EXPECT_EQ(plugin.GetHostVersion(false), 0x00010203);
  EXPECT_EQ(plugin.GetHostVersion(true), 10203);
  EXPECT_EQ(plugin.GetHostId(), 3);
  EXPECT_EQ(host().Calls(audioMasterGetProductString).size(), 1u);
  EXPECT_EQ(plugin.GetEffectVersion(true), 10000);
}

// The product string is set before each effect is built and prepared. For two of the named hosts,
// PrepareForHost disconnects inputs 2 and 3. Outputs stay connected and numInputs stays 4.
TEST_F(IPluginVSTTest, StereoOnlyHostsLoseTheExtraInputs) {
  struct Case {
    const char* product;
    bool extraInputsConnected;
  };
  for (const Case& c : {Case{"Adobe Audition", false}, Case{"Forte", false}, Case{"REAPER", true}}) {
    host().Reset();
    host().productString = c.product;
    QuadEffect plugin;
    plugin.PrepareForHost();
    EXPECT_TRUE(plugin.IsInChannelConnected(1));
    EXPECT_EQ(plugin.IsInChannelConnected(2), c.extraInputsConnected) << c.product;
    EXPECT_EQ(plugin.IsInChannelConnected(3), c.extraInputsConnected) << c.product;
    EXPECT_TRUE(plugin.IsOutChannelConnected(3));
    EXPECT_EQ(plugin.GetAEffect()->numInputs, 4);
  }
}

TEST_F(IPluginVSTTest, LatencyAndMidiGoToTheHost) {
  QuadEffect plugin;
  EXPECT_EQ(plugin.GetAEffect()->initialDelay, 64);
  // SetLatency writes initialDelay directly and makes no host call.
  plugin.SetLatency(220);
  EXPECT_EQ(plugin.GetAEffect()->initialDelay, 220);
  EXPECT_EQ(plugin.GetLatency(), 220);
  EXPECT_TRUE(host().calls.empty()) << "the host is not told about latency changes";

  IMidiEvent a, b;
  a.status = 0xB0;
  a.data1 = 7;
  a.data2 = 100;
  b.status = 0x80;
  // Each event goes in its own audioMasterProcessEvents call, with bytes status, data1, data2 and
  // a trailing 0. A host answer of 0 makes the send return false.
  EXPECT_TRUE(plugin.SendMidiEvents({a, b}));
  auto sent = host().Calls(audioMasterProcessEvents);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].midi, (std::vector<unsigned char>{0xB0, 7, 100, 0}));
  host().processEventsAnswer = 0;
  EXPECT_FALSE(plugin.SendMidiEvents({a, b}));
  EXPECT_EQ(IMidiEvent::KindName(a.GetKind()), std::string("controlchange"));
  IMidiEvent system;
  system.status = 0xF8;
  EXPECT_EQ(system.GetKind(), IMidiEvent::kNone);
  EXPECT_EQ(IMidiEvent::KindName(3), std::string("unknown"));
}

}  // namespace
