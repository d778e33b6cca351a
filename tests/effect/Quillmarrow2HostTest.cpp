// The built plug-in library, loaded through its exported entry point exactly as a host loads it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "framework/vst2/VstAbi.h"
#include "tests/host/PluginLibrary.h"
#include "tests/host/RecordingHost.h"

namespace {

// Answers only audioMasterVersion, with 2400, and returns 0 for every other opcode, so any request
// the plug-in makes of this host gets a zero reply.
VstIntPtr VSTCALLBACK SimpleHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == audioMasterVersion ? 2400 : 0;
}

using EntryPoint = AEffect* (*)(audioMasterCallback);

// The library is loaded once for the whole suite, but each test gets a fresh instance from the
// entry point, which is closed again in TearDown, so no test sees another's parameter or program
// changes.
class Quillmarrow2Host : public ::testing::Test {
 protected:
  // One PluginLibrary is shared by every test of this fixture and by the derived recorded-host
  // fixture; it lives until TearDownTestSuite deletes it.
  static void SetUpTestSuite() { library = new PluginLibrary(QM_PLUGIN_PATH); }
  static void TearDownTestSuite() {
    delete library;
    library = nullptr;
  }

  // A failed ASSERT here ends the test with effect still null or unopened, which is why TearDown
  // checks it before closing.
  void SetUp() override {
    ASSERT_TRUE(library->Loaded()) << QM_PLUGIN_PATH;
    auto entry = library->Symbol<EntryPoint>("VSTPluginMain");
    ASSERT_NE(entry, nullptr);
    effect = Open(entry);
    ASSERT_NE(effect, nullptr);
  }
  void TearDown() override {
    if (effect) effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
  }

  // Opens, sets 44100 Hz and 512-frame blocks, then switches mains on, so every instance starts
  // from the same running state; a null instance from the entry point is passed back as null
  // without any dispatch.
  static AEffect* Open(EntryPoint entry) {
    AEffect* e = entry(SimpleHost);
    if (!e) return nullptr;
    e->dispatcher(e, effOpen, 0, 0, nullptr, 0.0f);
    e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, 44100.0f);
    e->dispatcher(e, effSetBlockSize, 0, 512, nullptr, 0.0f);
    e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.0f);
    return e;
  }

  // The buffer starts zero-filled, so an opcode that writes nothing yields an empty string; the
  // empty-label checks depend on this.
  std::string Text(VstInt32 opcode, int index) {
    char text[256] = {};
    effect->dispatcher(effect, opcode, index, 0, text, 0.0f);
    return text;
  }

  static PluginLibrary* library;
  AEffect* effect = nullptr;
};

PluginLibrary* Quillmarrow2Host::library = nullptr;

TEST_F(Quillmarrow2Host, IdentityAndLayout) {
  EXPECT_EQ(effect->magic, kEffectMagic);
  EXPECT_EQ(effect->numParams, 28);
  EXPECT_EQ(effect->numPrograms, 64);
  EXPECT_EQ(effect->numInputs, 2);
  EXPECT_EQ(effect->numOutputs, 2);
  EXPECT_EQ(effect->uniqueID, 0x6F727632);
  EXPECT_EQ(effect->version, 10000);     // version word 0x00010000 in its decimal form
  EXPECT_EQ(effect->initialDelay, 220);  // the limiter's look-ahead: "Limit" is on by default
  EXPECT_EQ(Text(effGetEffectName, 0), "Quillmarrow2");
  EXPECT_EQ(Text(effGetVendorString, 0), "Orvantil");
  // Besides VSTPluginMain, the library must also export an entry named "main".
  EXPECT_NE(library->Symbol<EntryPoint>("main"), nullptr);
}

// Display texts use three decimals, except Pre-Delay, which shows "0" at zero, and the switch and
// size parameters, which show words.
TEST_F(Quillmarrow2Host, ParameterNamesAndDefaultDisplayTexts) {
  struct Row {
    const char* name;
    const char* display;
  };
  const Row rows[28] = {
      {"Comb 1", "0.186"},
      {"Comb 2", "0.198"},
      {"Comb 3", "0.213"},
      {"Comb 4", "0.226"},
      {"Comb 5", "0.237"},
      {"Comb 6", "0.248"},
      {"Comb 7", "0.260"},
      {"Comb 8", "0.270"},
      {"AP 1", "0.185"},
      {"AP 2", "0.147"},
      {"AP 3", "0.114"},
      {"AP 4", "0.075"},
      {"Comb Scale", "0.100"},
      {"Comb Min", "0.050"},
      {"Time", "0.800"},
      {"Damp", "0.500"},
      {"Width", "0.600"},
      {"Mix", "0.600"},
      {"Master", "0.800"},
      {"Pre-Delay", "0"},
      {"Max Size", "HALL 1"},
      {"Num Comb Filters", "8 x COMBS"},
      {"Num Allpass Filters", "4 x ALLPASS"},
      {"Quillmarrow On", "on"},
      {"Gate On", "off"},
      {"Bass Cut", "on"},
      {"Sleep", "on"},
      {"Limit", "on"},
  };
  // Every parameter is checked for its name, its default display and an empty unit label.
  for (int i = 0; i < 28; ++i) {
    EXPECT_EQ(Text(effGetParamName, i), rows[i].name) << i;
    EXPECT_EQ(Text(effGetParamDisplay, i), rows[i].display) << i;
    EXPECT_EQ(Text(effGetParamLabel, i), "") << i;
  }
  // The host value is not the displayed value: Time displays 0.800 while getParameter reports
  // 0.32768.
  EXPECT_NEAR(effect->getParameter(effect, 14), 0.32768f, 1e-6f);

  struct Setting {
    int index;
    float value;
    const char* display;
  };
  // Each setting is applied and read back on its own; for the Max Size parameter, index 20, the
  // two ends of the range give "COMBS 1" at 0.0 and "DELAYS 4" at 1.0.
  for (const Setting& s :
       {Setting{20, 1.0f, "DELAYS 4"}, Setting{20, 0.0f, "COMBS 1"}, Setting{21, 0.0f, "1 x COMB"},
        Setting{22, 0.0f, "NONE"}, Setting{19, 0.25f, "0.250"}}) {
    effect->setParameter(effect, s.index, s.value);
    EXPECT_EQ(Text(effGetParamDisplay, s.index), s.display) << s.index;
  }
}

TEST_F(Quillmarrow2Host, ProgramNamesInOrder) {
  const char* factory[21] = {"Default",     "Combs 1",    "Combs 2",
                             "Combs 3",     "Combs 4",    "Combs 5",
                             "Combs 6",     "Combs 7",    "Comb Sequencer 120bpm",
                             "Heavy Verb",  "Light Verb", "Reverb",
                             "Plate",       "Echoes",     "Boomy 120bpm",
                             "Smooth Verb", "Tight Verb", "Box Verb",
                             "Marrow 1",    "Marrow 2",   "Default"};
  // All 64 slots are named: the 21 listed ones first, and "Default" for slots 21 to 63.
  for (int i = 0; i < 64; ++i) {
    EXPECT_EQ(Text(effGetProgramNameIndexed, i), i < 21 ? factory[i] : "Default") << i;
  }
}

// The parameter values are captured before any program is loaded, so they are the state the
// instance opened with.
TEST_F(Quillmarrow2Host, LoadingFactoryPrograms) {
  auto load = [&](int program) { effect->dispatcher(effect, effSetProgram, 0, program, nullptr, 0.0f); };
  std::vector<float> defaults(28);
  for (int i = 0; i < 28; ++i) defaults[i] = effect->getParameter(effect, i);

  // Program 3 uses one comb and one allpass, with sleep on.
  load(3);
  EXPECT_EQ(Text(effGetParamDisplay, 21), "1 x COMB");
  EXPECT_EQ(Text(effGetParamDisplay, 22), "1 x ALLPASS");
  EXPECT_EQ(Text(effGetParamDisplay, 20), "SPRING 1");
  EXPECT_EQ(Text(effGetParamDisplay, 26), "on");

  load(13);
  EXPECT_EQ(Text(effGetProgramName, 0), "Echoes");
  EXPECT_EQ(Text(effGetParamDisplay, 20), "DELAYS 2");
  EXPECT_EQ(Text(effGetParamDisplay, 19), "0.030");
  EXPECT_EQ(Text(effGetParamDisplay, 27), "on");

  // Program 19 turns Sleep off and shows Comb 1 as "0".
  load(19);
  EXPECT_EQ(Text(effGetParamDisplay, 26), "off");
  EXPECT_EQ(Text(effGetParamDisplay, 0), "0");

  // Program 0 took the live values when it was left; program 20 is the identical factory "Default".
  load(20);
  EXPECT_EQ(Text(effGetParamDisplay, 0), "0.190");
  EXPECT_EQ(Text(effGetParamDisplay, 26), "on");

  // Slot 21 lies beyond the named factory list, yet each of its 28 parameters must equal, exactly
  // as a float, the value read at opening.
  load(21);
  for (int i = 0; i < 28; ++i) EXPECT_EQ(effect->getParameter(effect, i), defaults[i]) << i;
}

// Four seconds at 44100 Hz is 176400 frames; the loop rounds up to 345 whole blocks, or 176640
// frames. An impulse of 0.5 is fed on both channels at frame 0 only.
TEST_F(Quillmarrow2Host, ImpulseGivesAFiniteDecayingStereoTailBehindTheLimiter) {
  const int seconds = 4, frames = 44100 * seconds;
  std::vector<float> inLeft(512), inRight(512), outLeft(512), outRight(512);
  std::vector<float> left, right;
  for (int start = 0; start < frames; start += 512) {
    std::fill(inLeft.begin(), inLeft.end(), 0.0f);
    std::fill(inRight.begin(), inRight.end(), 0.0f);
    if (start == 0) inLeft[0] = inRight[0] = 0.5f;
    float* inputs[2] = {inLeft.data(), inRight.data()};
    float* outputs[2] = {outLeft.data(), outRight.data()};
    effect->processReplacing(effect, inputs, outputs, 512);
    left.insert(left.end(), outLeft.begin(), outLeft.end());
    right.insert(right.end(), outRight.begin(), outRight.end());
  }
  // The limiter's 220-frame look-ahead must hold the output at exact silence until the direct
  // sound arrives.
  for (int i = 0; i < 220; ++i) {
    ASSERT_EQ(left[i], 0.0f) << i;
    ASSERT_EQ(right[i], 0.0f) << i;
  }
  // Direct sound: 0.5 * dry 0.4 * level 1.2, unchanged by the limiter (below its threshold).
  EXPECT_NEAR(left[220], 0.24f, 1e-6f);
  EXPECT_NEAR(right[220], 0.24f, 1e-6f);

  // first sums the energy of frames 221 to 44099 and last that of frames 88200 to 132299; last
  // below first * 1e-3 requires the tail to fall by more than 30 dB between the first and third
  // seconds.
  double first = 0.0, last = 0.0, leftTail = 0.0, rightTail = 0.0;
  bool differ = false;
  for (size_t i = 221; i < left.size(); ++i) {
    ASSERT_TRUE(std::isfinite(left[i]) && std::isfinite(right[i])) << i;
    const double e = double(left[i]) * left[i] + double(right[i]) * right[i];
    if (i < 44100) first += e;
    if (i >= 44100 * 2 && i < 44100 * 3) last += e;
    leftTail += double(left[i]) * left[i];
    rightTail += double(right[i]) * right[i];
    differ = differ || left[i] != right[i];
  }
  EXPECT_GT(first, 1e-4);
  EXPECT_LT(last, first * 1e-3);
  EXPECT_GT(leftTail, 0.0);
  EXPECT_GT(rightTail, 0.0);
  EXPECT_TRUE(differ);  // a stereo tail, not two copies
}

// A second instance, opened the same way, runs the double path on the same input; each float
// output must equal the double output rounded to float, bit for bit.
TEST_F(Quillmarrow2Host, FloatAndDoublePathsAgree) {
  AEffect* other = Open(library->Symbol<EntryPoint>("VSTPluginMain"));
  ASSERT_NE(other, nullptr);
  ASSERT_NE(other->processDoubleReplacing, nullptr);
  std::vector<float> floatInL(512), floatInR(512), floatOutL(512), floatOutR(512);
  std::vector<double> doubleInL(512), doubleInR(512), doubleOutL(512), doubleOutR(512);
  unsigned seed = 1;
  for (int block = 0; block < 40; ++block) {
    for (int i = 0; i < 512; ++i) {
      seed = seed * 1664525u + 1013904223u;
      // seed >> 9 is 0 to 2^23 - 1; subtracting 2^22 and dividing by 2^22 gives noise in [-1, 1).
      // It runs for 10 blocks, and the remaining 30 blocks are silence so the tails are compared
      // too.
      const float v =
          block < 10 ? static_cast<float>(static_cast<int>(seed >> 9) - (1 << 22)) / (1 << 22) : 0.0f;
      floatInL[i] = v;
      floatInR[i] = -0.5f * v;
      doubleInL[i] = floatInL[i];
      doubleInR[i] = floatInR[i];
    }
    float* fin[2] = {floatInL.data(), floatInR.data()};
    float* fout[2] = {floatOutL.data(), floatOutR.data()};
    double* din[2] = {doubleInL.data(), doubleInR.data()};
    double* dout[2] = {doubleOutL.data(), doubleOutR.data()};
    effect->processReplacing(effect, fin, fout, 512);
    other->processDoubleReplacing(other, din, dout, 512);
    for (int i = 0; i < 512; ++i) {
      ASSERT_EQ(floatOutL[i], static_cast<float>(doubleOutL[i])) << block << ":" << i;
      ASSERT_EQ(floatOutR[i], static_cast<float>(doubleOutR[i])) << block << ":" << i;
    }
  }
  // Only the second instance is closed here; TearDown closes effect.
  other->dispatcher(other, effClose, 0, 0, nullptr, 0.0f);
}

TEST_F(Quillmarrow2Host, OutOfRangeHostValuesNeverReachTheLinesAsBadLengths) {
  // Hosts send NaN, infinities and values outside 0..1; lengths and indices made from them must stay
  // inside the lines, and the output must stay finite.
  const float odd[] = {std::nanf(""),
                       -1.0f,
                       1e30f,
                       -1e30f,
                       2.0f,
                       std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity()};
  std::vector<float> left(512), right(512), outLeft(512), outRight(512);
  for (float value : odd) {
    // Every parameter, Quillmarrow On included, gets the odd value; the next line then turns the
    // engine back on so the lines are really exercised.
    for (int i = 0; i < 28; ++i) effect->setParameter(effect, i, value);
    effect->setParameter(effect, 23, 1.0f);  // keep the engine running
    for (int block = 0; block < 4; ++block) {
      // An impulse of 0.8 every 64 frames keeps signal flowing through the lines for all four
      // blocks.
      for (int i = 0; i < 512; ++i) left[i] = right[i] = (i % 64 == 0) ? 0.8f : 0.0f;
      float* inputs[2] = {left.data(), right.data()};
      float* outputs[2] = {outLeft.data(), outRight.data()};
      effect->processReplacing(effect, inputs, outputs, 512);
      for (int i = 0; i < 512; ++i) {
        ASSERT_TRUE(std::isfinite(outLeft[i]) && std::isfinite(outRight[i])) << value << " " << i;
      }
    }
    // NaN fails both comparisons, so a NaN stored as a parameter would fail here as well as any
    // value outside 0 to 1.
    for (int i = 0; i < 28; ++i) {
      const float normalized = effect->getParameter(effect, i);
      EXPECT_TRUE(normalized >= 0.0f && normalized <= 1.0f) << value << " param " << i;
    }
  }
}

}  // namespace

// A host that records the plug-in's calls, to see when the latency change is announced.
class Quillmarrow2RecordedHost : public Quillmarrow2Host {
 protected:
  // Clearing the shared RecordingHost first keeps calls recorded in earlier tests out of the
  // counts. No sample rate is sent here, unlike Open.
  void SetUp() override {
    RecordingHost::Instance().Reset();
    ASSERT_TRUE(library->Loaded()) << QM_PLUGIN_PATH;
    effect = library->Symbol<EntryPoint>("VSTPluginMain")(RecordingHost::Callback);
    ASSERT_NE(effect, nullptr);
    effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, effSetBlockSize, 0, 512, nullptr, 0.0f);
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
  }
  // Counts the audioMasterIOChanged requests the plug-in has made to the recording host.
  size_t IOChangedCalls() const { return RecordingHost::Instance().Calls(audioMasterIOChanged).size(); }

  // One block of 512 frames of a constant on both inputs, processed as a float host does.
  void Block(float value, std::vector<float>& outLeft, std::vector<float>& outRight) {
    std::vector<float> inLeft(512, value), inRight(512, value);
    // Prefilling with 9.0 makes any frame the plug-in leaves unwritten show up as 9 instead of
    // passing as silence.
    outLeft.assign(512, 9.0f);
    outRight.assign(512, 9.0f);
    float* inputs[2] = {inLeft.data(), inRight.data()};
    float* outputs[2] = {outLeft.data(), outRight.data()};
    effect->processReplacing(effect, inputs, outputs, 512);
  }
};

TEST_F(Quillmarrow2RecordedHost, LatencyIsTheLimiterLookAheadAndTheHostIsToldOutsideTheAudioPath) {
  EXPECT_EQ(effect->initialDelay, 220);
  EXPECT_EQ(IOChangedCalls(), 0u);  // nothing changed since the host got the descriptor

  // Automation may arrive on the audio thread: the descriptor changes at once, the announcement waits for
  // the host's next call from its user-interface side.
  effect->setParameter(effect, 27, 0.0f);  // Limit off
  // initialDelay follows the Limit switch at once, before the host has been told.
  EXPECT_EQ(effect->initialDelay, 0);
  EXPECT_EQ(IOChangedCalls(), 0u);
  // effEditIdle is a user-interface-side call, so the pending announcement is sent here.
  effect->dispatcher(effect, effEditIdle, 0, 0, nullptr, 0.0f);
  EXPECT_EQ(IOChangedCalls(), 1u);
  // The pending announcement is cleared once sent, so a later call from the same side sends
  // nothing more.
  effect->dispatcher(effect, effGetProgram, 0, 0, nullptr, 0.0f);
  EXPECT_EQ(IOChangedCalls(), 1u);  // told once

  effect->setParameter(effect, 27, 1.0f);
  EXPECT_EQ(effect->initialDelay, 220);
  effect->dispatcher(effect, effProcessEvents, 0, 0, nullptr, 0.0f);  // an audio-side call: not here
  EXPECT_EQ(IOChangedCalls(), 1u);
  // effGetProgram also delivers the pending announcement.
  effect->dispatcher(effect, effGetProgram, 0, 0, nullptr, 0.0f);
  EXPECT_EQ(IOChangedCalls(), 2u);

  // The look-ahead keeps its 5 ms at other rates; the rate change itself is a user-interface call.
  const struct {
    float rate;
    int latency;
  } rates[] = {{48000.0f, 240}, {96000.0f, 480}, {192000.0f, 960}, {22050.0f, 110}, {44100.0f, 220}};
  // Each rate change in the list must add exactly one announcement, because each one changes the
  // latency.
  size_t told = IOChangedCalls();
  for (const auto& r : rates) {
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, r.rate);
    EXPECT_EQ(effect->initialDelay, r.latency) << r.rate;
    EXPECT_EQ(IOChangedCalls(), ++told) << r.rate;
  }
  // The same rate again changes nothing and tells nothing.
  effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, 44100.0f);
  EXPECT_EQ(IOChangedCalls(), told);
  // With Limit off the latency stays 0 whatever the rate.
  effect->setParameter(effect, 27, 0.0f);
  // Only the latency is checked here, not the number of announcements.
  effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, 96000.0f);
  EXPECT_EQ(effect->initialDelay, 0);
}

TEST_F(Quillmarrow2RecordedHost, InputAfterALongSilenceIsHeardFromItsFirstBlock) {
  std::vector<float> left, right;
  // Three seconds of silence: long enough to fall asleep.
  for (int block = 0; block < 260; ++block) Block(0.0f, left, right);
  for (float v : left) ASSERT_EQ(v, 0.0f);
  // The first block of a steady input: the dry signal leaves the limiter 220 frames later, in this block.
  Block(0.25f, left, right);
  // The first 220 frames are the look-ahead delay and must stay exactly zero even though the
  // engine was asleep.
  for (int i = 0; i < 220; ++i) ASSERT_EQ(left[i], 0.0f) << i;
  // The dry path alone gives 0.25 * 0.4 * 1.2 = 0.12, above 0.1, so every frame from 220 on passes
  // only if waking up drops none of the input.
  for (int i = 220; i < 512; ++i) {
    ASSERT_GT(left[i], 0.1f) << i;
    ASSERT_GT(right[i], 0.1f) << i;
  }
}
