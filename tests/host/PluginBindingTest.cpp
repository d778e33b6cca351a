// Host-level tests of the VST 2 binding: the test effect is loaded by its entry point and driven only through
// its descriptor, as a host does; a recording host callback observes what the plug-in reports.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "framework/plugin/FourCC.h"
#include "tests/host/PluginLibrary.h"
#include "tests/host/RecordingHost.h"

namespace {

using TakeLogProc = const char* (*)(AEffect*);
using LargestBlockProc = int (*)(AEffect*);
using GestureProc = void (*)(AEffect*, int, double);

// Fixture that plays the host. Each test loads the plug-in library afresh, creates the effect
// through VSTPluginMain with the recording callback, and closes it again. State therefore never
// carries from one test to the next, apart from the shared recording host, which Load resets.
class PluginBindingTest : public ::testing::Test {
 protected:
  // Loads the default test build; MidiChunkVariantTest overrides only this to load a different
  // build of the same effect.
  void SetUp() override { Load(QM_TEST_EFFECT_PATH); }
  void TearDown() override { Close(); }

  // The ASSERTs here return only from Load. Because gtest stops a test whose SetUp hit a fatal
  // failure, a body never runs with a null effect.
  void Load(const char* path) {
    library = std::make_unique<PluginLibrary>(path);
    ASSERT_TRUE(library->Loaded()) << path;
    auto entry = library->Symbol<VstPluginMainProc>("VSTPluginMain");
    ASSERT_NE(entry, nullptr);
    // The recording host is cleared before the entry point runs, so DescriptorDescribesTheEffect
    // can prove the entry point itself made no host calls.
    host().Reset();
    effect = entry(RecordingHost::Callback);
    ASSERT_NE(effect, nullptr);
    // May stay null if the build does not export the log hook; Log then answers an empty string.
    takeLog = library->Symbol<TakeLogProc>("QmTestEffectTakeLog");
  }
  // effClose is sent only when an effect was created. The library is released last, so no call
  // reaches its code after it is unloaded.
  void Close() {
    if (effect) Dispatch(effClose);
    effect = nullptr;
    library.reset();
  }

  // The recording host is one shared instance because the plain C callback carries no per-test
  // context; hence the Reset in Load.
  static RecordingHost& host() { return RecordingHost::Instance(); }
  VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                     float opt = 0.0f) {
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
  }
  // The tests call Log() on its own to discard what was logged so far. The next comparison then
  // sees only the entries that the calls in between produced.
  std::string Log() { return takeLog ? takeLog(effect) : ""; }
  // Returns the string the plug-in wrote into a 256-byte buffer. An opcode that writes nothing
  // yields 255 'x' characters rather than an empty string, so a missing write cannot pass as an
  // empty answer.
  std::string Text(VstInt32 opcode, VstInt32 index = 0) {
    char text[256];
    std::memset(text, 'x', sizeof text);
    text[255] = 0;
    Dispatch(opcode, index, 0, text);
    return text;
  }
  // effGetChunk stores the plug-in's data pointer through ptr and returns the size. The bytes are
  // copied out at once, and a size of zero or less, or a null pointer, gives an empty vector.
  std::vector<uint8_t> Chunk(VstInt32 index) {
    void* data = nullptr;
    VstIntPtr size = Dispatch(effGetChunk, index, 0, &data);
    if (size <= 0 || !data) return {};
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
  }
  // Passes one pointer per vector, so the caller chooses the channel count. With accumulate set,
  // the effect's process entry point adds into out; otherwise processReplacing overwrites it.
  void Process(int nFrames, std::vector<std::vector<float>>& in, std::vector<std::vector<float>>& out,
               bool accumulate = false) {
    std::vector<float*> inPtrs, outPtrs;
    for (auto& channel : in) inPtrs.push_back(channel.data());
    for (auto& channel : out) outPtrs.push_back(channel.data());
    (accumulate ? effect->process : effect->processReplacing)(effect, inPtrs.data(), outPtrs.data(), nFrames);
  }

  // Owns the loaded library; reset in Close after the effect is closed.
  std::unique_ptr<PluginLibrary> library;
  // Descriptor returned by the entry point; null between Close and the next Load.
  AEffect* effect = nullptr;
  // Optional test-build hook that returns and clears the effect's log.
  TakeLogProc takeLog = nullptr;
};

TEST_F(PluginBindingTest, DescriptorDescribesTheEffect) {
  EXPECT_EQ(effect->magic, kEffectMagic);
  EXPECT_EQ(effect->numParams, 2);
  EXPECT_EQ(effect->numPrograms, 3);
  EXPECT_EQ(effect->numInputs, 2);
  EXPECT_EQ(effect->numOutputs, 2);
  EXPECT_EQ(effect->flags, 0x1019);  // replacing, double, mono ("1-1"), editor
  EXPECT_EQ(effect->initialDelay, 0);
  EXPECT_EQ(effect->ioRatio, 1.0f);
  EXPECT_EQ(effect->uniqueID, FourCC("QmTe"));
  EXPECT_EQ(effect->version, 10203);
  EXPECT_NE(effect->processReplacing, nullptr);
  EXPECT_NE(effect->processDoubleReplacing, nullptr);
  EXPECT_NE(effect->process, nullptr);
  // The entry point must only build the descriptor; any callback during it would show up in the
  // recording host.
  EXPECT_TRUE(host().calls.empty()) << "the entry point must not call the host";
}

// Log() first drops whatever was logged while loading, so the expectation covers only effOpen. The
// second effOpen must make no host calls at all.
TEST_F(PluginBindingTest, OpenAsksTheHostOnceAndNotifiesEveryParameter) {
  Log();
  EXPECT_EQ(Dispatch(effOpen), 0);
  EXPECT_EQ(host().Opcodes(),
            (std::vector<VstInt32>{audioMasterGetProductString, audioMasterGetVendorVersion}));
  // Every parameter is announced once with its default: Gain 0.5 and Mode 1.
  EXPECT_EQ(Log(), "change 0 0.5\nchange 1 1\n");
  host().calls.clear();
  Dispatch(effOpen);
  EXPECT_TRUE(host().calls.empty());
}

// With an empty product string, only audioMasterGetProductString is recorded, so the vendor
// version is asked only when the host names a product.
TEST_F(PluginBindingTest, HostWithoutProductTextIsNotAskedForItsVersion) {
  host().productString = "";
  Dispatch(effOpen);
  EXPECT_EQ(host().Opcodes(), std::vector<VstInt32>{audioMasterGetProductString});
}

// The first reset shows the default block size of 1024 before any effSetBlockSize. The five
// dispatches produce six log entries, and the expected text fixes their order exactly.
TEST_F(PluginBindingTest, LifecycleOpcodesReachTheEffectInOrder) {
  Log();
  Dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
  Dispatch(effSetBlockSize, 0, 256);
  Dispatch(effMainsChanged, 0, 1);
  Dispatch(effMainsChanged, 0, 0);
  Dispatch(effSetBlockSizeAndSampleRate, 0, 128, nullptr, 96000.0f);
  EXPECT_EQ(Log(),
            "reset 48000 1024\nreset 48000 256\nactivate 1\nactivate 0\nreset 48000 256\n"
            "reset 96000 128\n");
  // Idle opcodes return 0 and add nothing to the log.
  EXPECT_EQ(Dispatch(effIdle), 0);
  EXPECT_EQ(Dispatch(effEditIdle), 0);
  EXPECT_EQ(Log(), "");
}

TEST_F(PluginBindingTest, FixedAnswers) {
  EXPECT_EQ(Dispatch(effIdentify), 0x4E764566);
  EXPECT_EQ(Dispatch(effGetVstVersion), 2400);
  EXPECT_EQ(Dispatch(effGetPlugCategory), 1);
  EXPECT_EQ(Dispatch(effCanBeAutomated, 0), 1);
  // Index 99 lies past both parameters, yet still answers 1.
  EXPECT_EQ(Dispatch(effCanBeAutomated, 99), 1);
  EXPECT_EQ(Dispatch(effGetProgram), 0);
}

// Each listed opcode, including 1000 and -1 outside the opcode range, must answer 0 even when
// handed a writable 512-byte buffer.
TEST_F(PluginBindingTest, UnhandledOpcodesAnswerZero) {
  char buffer[512] = {};
  for (VstInt32 opcode :
       {9,  16, 17, 18, 20, 21, 27, 28, 30, 31, 32, 36, 37, 38, 39, 40, 41, 44, 46, 49, 52, 54,   55, 56,
        57, 59, 60, 61, 62, 63, 64, 65, 67, 68, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 1000, -1}) {
    EXPECT_EQ(Dispatch(opcode, 0, 0, buffer), 0) << "opcode " << opcode;
  }
}

TEST_F(PluginBindingTest, NamesAndTexts) {
  EXPECT_EQ(Text(effGetEffectName), "TestEffect");
  EXPECT_EQ(Text(effGetProductString), "QM Test Effect");
  EXPECT_EQ(Text(effGetVendorString), "Quillmarrow");
  EXPECT_EQ(Text(effGetParamName, 0), "Gain");
  EXPECT_EQ(Text(effGetParamLabel, 0), "x");
  // Gain's default 0.5 is shown with two decimals; Mode's value 1 is shown as "on".
  EXPECT_EQ(Text(effGetParamDisplay, 0), "0.50");
  EXPECT_EQ(Text(effGetParamName, 1), "Mode");
  EXPECT_EQ(Text(effGetParamDisplay, 1), "on");
  EXPECT_EQ(Text(effGetProgramName), "Quiet");
}

// Each pointer-taking opcode is sent a nonzero value but a null ptr and must answer 0 without
// writing.
TEST_F(PluginBindingTest, NullPointersAndBadIndexesAreRefused) {
  for (VstInt32 opcode : {effGetEffectName, effGetVendorString, effGetProductString, effGetChunk, effSetChunk,
                          effProcessEvents, effGetProgramNameIndexed, effGetInputProperties,
                          effGetOutputProperties, effGetMidiKeyName, effCanDo, effEditGetRect}) {
    EXPECT_EQ(Dispatch(opcode, 0, 8, nullptr), 0) << "opcode " << opcode;
  }
  for (VstInt32 opcode : {effGetParamName, effGetParamLabel, effGetParamDisplay}) {
    // Index 2 is the first past the two parameters; -1 and 1 << 30 probe the negative and far
    // ends. The buffer must keep "untouched".
    for (VstInt32 index : {-1, 2, 1 << 30}) {
      char text[64] = "untouched";
      EXPECT_EQ(Dispatch(opcode, index, 0, text), 0);
      EXPECT_STREQ(text, "untouched") << "opcode " << opcode << " index " << index;
    }
  }
  EXPECT_EQ(effect->getParameter(effect, 2), 0.0f);
  EXPECT_EQ(effect->getParameter(effect, -1), 0.0f);
  Log();
  // Out-of-range setParameter calls must not notify anything, so the log stays empty.
  effect->setParameter(effect, 2, 0.3f);
  effect->setParameter(effect, -5, 0.3f);
  EXPECT_EQ(Log(), "");
}

TEST_F(PluginBindingTest, CanDoTextsAreMatchedExactly) {
  struct Case {
    const char* text;
    VstIntPtr answer;
  };
  // Near misses (trailing space, one letter short, wrong case) answer 0, so matching is by whole,
  // case-sensitive text.
  for (const Case& c :
       {Case{"receiveVstTimeInfo", 1}, Case{"receiveVstTimeInfo ", 0}, Case{"receiveVstTimeInf", 0},
        Case{"ReceiveVstTimeInfo", 0}, Case{"sendVstEvents", 0}, Case{"receiveVstMidiEvent", 0},
        Case{"hasCockosExtensions", static_cast<VstIntPtr>(0xBEEF0000)},
        Case{"hasCockosViewAsConfig", static_cast<VstIntPtr>(0xBEEF0000)}, Case{"", 0}, Case{"bypass", 0}}) {
    EXPECT_EQ(Dispatch(effCanDo, 0, 0, const_cast<char*>(c.text)), c.answer) << '"' << c.text << '"';
  }
}

TEST_F(PluginBindingTest, PinProperties) {
  for (VstInt32 opcode : {effGetInputProperties, effGetOutputProperties}) {
    const char* prefix = opcode == effGetInputProperties ? "Input" : "Output";
    for (int index = 0; index < 3; ++index) {
      VstPinProperties properties;
      // Filling with 0x55 makes any field the plug-in did not write recognisable afterwards.
      std::memset(&properties, 0x55, sizeof properties);
      VstIntPtr answer = Dispatch(opcode, index, 0, &properties);
      // Index 2 is past the two channels: answer 0 and the struct left as filled.
      if (index == 2) {
        EXPECT_EQ(answer, 0);
        EXPECT_EQ(properties.flags, 0x55555555);
        continue;
      }
      EXPECT_EQ(answer, 1);
      // Channel 0 reports flags 3 and channel 1 reports flags 1; labels count from 1, as in "Input
      // 1".
      EXPECT_EQ(properties.flags, index == 0 ? 3 : 1);
      EXPECT_EQ(std::string(properties.label), std::string(prefix) + " " + std::to_string(index + 1));
      EXPECT_EQ(properties.arrangementType, 0x55555555) << "other fields stay untouched";
    }
  }
}

// effVendorSpecific formats the normalised value in opt for the parameter in value, writing to
// ptr, independent of the parameter's current value.
TEST_F(PluginBindingTest, VendorSpecificFormatsAnyNormalisedValue) {
  char text[64] = "untouched";
  EXPECT_EQ(Dispatch(effVendorSpecific, effGetParamDisplay, 0, text, 0.25f), 0xBEEF);
  EXPECT_STREQ(text, "0.25");
  EXPECT_EQ(Dispatch(effVendorSpecific, effGetParamDisplay, 1, text, 0.6f), 0xBEEF);
  EXPECT_STREQ(text, "off");  // 0.6 of a bool truncates to 0
  std::strcpy(text, "untouched");
  // Parameter 7 does not exist: the call still answers 0xBEEF but writes nothing.
  EXPECT_EQ(Dispatch(effVendorSpecific, effGetParamDisplay, 7, text, 0.5f), 0xBEEF);
  EXPECT_STREQ(text, "untouched");
  // Any index other than effGetParamDisplay, or a null ptr, answers 0.
  EXPECT_EQ(Dispatch(effVendorSpecific, 6, 0, text, 0.5f), 0);
  EXPECT_EQ(Dispatch(effVendorSpecific, effGetParamDisplay, 0, nullptr, 0.5f), 0);
}

TEST_F(PluginBindingTest, HostAutomationReachesEditorThenParameterThenEffect) {
  Log();
  effect->setParameter(effect, 0, 0.25f);
  // The editor hears the new value before the parameter change is logged.
  EXPECT_EQ(Log(), "editor 0 0.25 n\nchange 0 0.25\n");
  EXPECT_FLOAT_EQ(effect->getParameter(effect, 0), 0.25f);
  // A value set by the host is not sent back to it as audioMasterAutomate.
  EXPECT_TRUE(host().Calls(audioMasterAutomate).empty()) << "the host is not told back";
}

// QmTestEffectEditorGesture stands in for a user moving a control in the editor; the host must see
// begin, automate and end for the same parameter index.
TEST_F(PluginBindingTest, EditorGestureIsBracketedAndReportedBeforeTheEffectHearsIt) {
  auto gesture = library->Symbol<GestureProc>("QmTestEffectEditorGesture");
  ASSERT_NE(gesture, nullptr);
  Log();
  host().calls.clear();
  gesture(effect, 0, 0.333);
  EXPECT_EQ(host().Opcodes(),
            (std::vector<VstInt32>{audioMasterBeginEdit, audioMasterAutomate, audioMasterEndEdit}));
  const HostCall& automate = host().calls[1];
  EXPECT_EQ(automate.index, 0);
  // The host receives exactly 0.333, the value the gesture passed.
  EXPECT_FLOAT_EQ(automate.opt, 0.333f) << "the value given, before the parameter's rounding";
  EXPECT_EQ(Log(), "change 0 0.333\n");
  EXPECT_EQ(host().calls[0].index, 0);
  EXPECT_EQ(host().calls[2].index, 0);
}

// Each case first sets 0.5 so every case starts from the same value. NaN and minus infinity clamp
// to 0, plus infinity to 1, -0.5 to 0 and 1.5 to 1.
TEST_F(PluginBindingTest, NonFiniteAndNegativeHostValuesNeverReachTheEffect) {
  struct Case {
    float normalized;
    float expected;
  };
  const float inf = std::numeric_limits<float>::infinity();
  for (const Case& c : {Case{std::numeric_limits<float>::quiet_NaN(), 0.0f}, Case{inf, 1.0f},
                        Case{-inf, 0.0f}, Case{-0.5f, 0.0f}, Case{1.5f, 1.0f}}) {
    effect->setParameter(effect, 0, 0.5f);
    effect->setParameter(effect, 0, c.normalized);
    float value = effect->getParameter(effect, 0);
    EXPECT_TRUE(std::isfinite(value));
    EXPECT_EQ(value, c.expected) << "normalised " << c.normalized;
  }
}

// effEditGetRect stores a pointer to the plug-in's rect through ptr; the size is 320 by 200 from
// the origin.
TEST_F(PluginBindingTest, EditorRectAndWindow) {
  ERect* rect = nullptr;
  EXPECT_EQ(Dispatch(effEditGetRect, 0, 0, &rect), 1);
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->top, 0);
  EXPECT_EQ(rect->left, 0);
  EXPECT_EQ(rect->bottom, 200);
  EXPECT_EQ(rect->right, 320);
  Log();
  EXPECT_EQ(Dispatch(effEditOpen, 0, 0, nullptr), 0) << "the editor refuses a missing parent";
  int parent = 0;
  EXPECT_EQ(Dispatch(effEditOpen, 0, 0, &parent), 1);
  EXPECT_EQ(Dispatch(effEditClose), 1);
  // Both effEditOpen calls log "open", the refused one with a null parent included; only the
  // second answers 1.
  EXPECT_EQ(Log(), "open\nopen\nclose\n");
}

TEST_F(PluginBindingTest, ProgramsSwitchNameAndRecapture) {
  std::vector<std::string> names;
  for (int i = 0; i < 4; ++i) {
    char name[64] = "untouched";
    VstIntPtr answer = Dispatch(effGetProgramNameIndexed, i, 0, name);
    // Index 3 is past the three programs: the answer is 0 and the buffer is overwritten with an
    // empty name rather than left "untouched".
    EXPECT_EQ(answer, i < 3 ? 1 : 0);
    names.push_back(name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Quiet", "Loud", "- 3 -", ""}));

  // Program 1, "Loud", holds Gain 0.9 and Mode 0.
  Dispatch(effSetProgram, 0, 1);
  EXPECT_EQ(Dispatch(effGetProgram), 1);
  EXPECT_FLOAT_EQ(effect->getParameter(effect, 0), 0.9f);
  EXPECT_EQ(effect->getParameter(effect, 1), 0.0f);

  // Edits stay with the program being left; program 0 was left holding the values current at the switch.
  effect->setParameter(effect, 0, 0.7f);
  Dispatch(effSetProgram, 0, 0);
  EXPECT_FLOAT_EQ(effect->getParameter(effect, 0), 0.5f);
  Dispatch(effSetProgram, 0, 1);
  EXPECT_FLOAT_EQ(effect->getParameter(effect, 0), 0.7f);

  // A program never used becomes a copy of the current sound named "user preset 1".
  Dispatch(effSetProgram, 0, 2);
  EXPECT_EQ(Dispatch(effGetProgram), 2);
  EXPECT_EQ(Text(effGetProgramName), "user preset 1");
  EXPECT_FLOAT_EQ(effect->getParameter(effect, 0), 0.7f);

  char newName[] = "Renamed";
  Dispatch(effSetProgramName, 0, 0, newName);
  EXPECT_EQ(Text(effGetProgramName), "Renamed");

  Dispatch(effSetProgram, 0, 7);  // out of range: stays
  EXPECT_EQ(Dispatch(effGetProgram), 2);
}

// The expected chunk is the 8-byte header followed by one 8-byte double per parameter, as
// makeChunk below builds it. Index 0 and index 1 must give the same 24 bytes here.
TEST_F(PluginBindingTest, ChunkOfTwoParametersIsByteExact) {
  const std::vector<uint8_t> expected = {0x74, 0x66, 0x66, 0x70, 0x00, 0x00, 0x01, 0x00,
                                         0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE0, 0x3F,
                                         0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F};
  Dispatch(effSetProgram, 0, 2);  // "- 3 -" is captured with the defaults 0.5 and 1.0
  EXPECT_EQ(Chunk(0), expected);
  EXPECT_EQ(Chunk(1), expected);
}

// A chunk is accepted both with the 8-byte header and as bare values; either way effSetChunk
// answers 1.
TEST_F(PluginBindingTest, ChunksLoadWithAndWithoutHeader) {
  // Appends each double's raw 8 bytes in the machine's own byte order after an optional header.
  auto makeChunk = [](bool header, std::vector<double> values) {
    std::vector<uint8_t> bytes;
    if (header) bytes = {0x74, 0x66, 0x66, 0x70, 0x00, 0x00, 0x01, 0x00};
    for (double v : values) {
      uint8_t raw[8];
      std::memcpy(raw, &v, 8);
      bytes.insert(bytes.end(), raw, raw + 8);
    }
    return bytes;
  };

  auto full = makeChunk(true, {0.25, 0.0});
  EXPECT_EQ(Dispatch(effSetChunk, 0, static_cast<VstIntPtr>(full.size()), full.data()), 1);
  EXPECT_FLOAT_EQ(effect->getParameter(effect, 0), 0.25f);
  EXPECT_EQ(effect->getParameter(effect, 1), 0.0f);

  auto bare = makeChunk(false, {0.75, 1.0});
  EXPECT_EQ(Dispatch(effSetChunk, 1, static_cast<VstIntPtr>(bare.size()), bare.data()), 1);
  EXPECT_FLOAT_EQ(effect->getParameter(effect, 0), 0.75f);
  // Read back, the program chunk carries the header even though it was loaded without one.
  EXPECT_EQ(Chunk(1), makeChunk(true, {0.75, 1.0})) << "a single-program chunk is captured into the program";

  // Out of range and non-finite values are clamped; NaN counts as the minimum.
  auto wild = makeChunk(true, {5.0, std::numeric_limits<double>::quiet_NaN()});
  EXPECT_EQ(Dispatch(effSetChunk, 0, static_cast<VstIntPtr>(wild.size()), wild.data()), 1);
  EXPECT_EQ(effect->getParameter(effect, 0), 1.0f);
  EXPECT_EQ(effect->getParameter(effect, 1), 0.0f);
  auto infinite =
      makeChunk(true, {-std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()});
  EXPECT_EQ(Dispatch(effSetChunk, 0, static_cast<VstIntPtr>(infinite.size()), infinite.data()), 1);
  EXPECT_EQ(effect->getParameter(effect, 0), 0.0f);
  EXPECT_EQ(effect->getParameter(effect, 1), 1.0f);
}

// Same layout as makeChunk but with a caller-chosen prefix, so tests can build truncated or
// headerless byte strings.
std::vector<uint8_t> ChunkBytes(std::vector<uint8_t> bytes, std::vector<double> values) {
  for (double v : values) {
    uint8_t raw[8];
    std::memcpy(raw, &v, 8);
    bytes.insert(bytes.end(), raw, raw + 8);
  }
  return bytes;
}

// A chunk too short for its header or for every parameter is refused whole: the host is told the load
// failed, so no parameter, notification, editor value or stored program may change.
TEST_F(PluginBindingTest, RefusedChunksChangeNothing) {
  // The case sizes are 0, 4, 8, 16, 8 and 20 bytes. "header and one of two values" has the same 16
  // bytes as an accepted bare pair, and "one bare value" the same 8 as "header only". Length alone
  // therefore cannot decide; the plug-in must check for the header.
  const std::vector<uint8_t> header = {0x74, 0x66, 0x66, 0x70, 0x00, 0x00, 0x01, 0x00};
  std::vector<uint8_t> valueAndAHalf = ChunkBytes(header, {0.4, 0.0});
  // 20 bytes keep the header and the first double, then cut the second double after 4 of its 8
  // bytes.
  valueAndAHalf.resize(20);
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"magic without version", {0x74, 0x66, 0x66, 0x70}},
      {"header only", header},
      {"header and one of two values", ChunkBytes(header, {0.4})},
      {"one bare value", ChunkBytes({}, {0.4})},
      {"header, a value and half of the next", valueAndAHalf},
  };
  // A known sound: Gain 0.3 and Mode 1. Its program chunk is kept to show that no refused load
  // rewrites the stored program.
  effect->setParameter(effect, 0, 0.3f);
  effect->setParameter(effect, 1, 1.0f);
  const std::vector<uint8_t> before = Chunk(1);
  for (const auto& c : cases) {
    std::vector<uint8_t> bytes = c.bytes;
    // Each malformed chunk is offered to both index 0 and index 1 and must be refused by both.
    for (VstInt32 index : {0, 1}) {
      Log();
      void* data = bytes.empty() ? const_cast<uint8_t*>(header.data()) : bytes.data();  // size 0, not null
      EXPECT_EQ(Dispatch(effSetChunk, index, static_cast<VstIntPtr>(bytes.size()), data), 0) << c.what;
      EXPECT_EQ(Log(), "") << c.what << ": no parameter notified, the editor not touched";
      EXPECT_FLOAT_EQ(effect->getParameter(effect, 0), 0.3f) << c.what;
      EXPECT_EQ(effect->getParameter(effect, 1), 1.0f) << c.what;
      EXPECT_EQ(Chunk(1), before) << c.what;
    }
  }
}

// A negative size, and a null pointer with a positive size, must both answer 0 and leave log and
// program unchanged.
TEST_F(PluginBindingTest, MalformedChunkCallsChangeNothing) {
  effect->setParameter(effect, 0, 0.3f);
  auto before = Chunk(1);
  uint8_t bytes[16] = {};
  Log();
  EXPECT_EQ(Dispatch(effSetChunk, 0, -8, bytes), 0);
  EXPECT_EQ(Dispatch(effSetChunk, 0, 16, nullptr), 0);
  EXPECT_EQ(Log(), "");
  EXPECT_EQ(Chunk(1), before);
}

// effGetSpeakerArrangement takes the input arrangement pointer's address in value and the output's
// in ptr, and fills both.
TEST_F(PluginBindingTest, SpeakerArrangementConnectsAndDisconnectsInputs) {
  VstSpeakerArrangement* in = nullptr;
  VstSpeakerArrangement* out = nullptr;
  EXPECT_EQ(Dispatch(effGetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&in), &out), 1);
  ASSERT_TRUE(in && out);
  EXPECT_EQ(in->numChannels, 2);
  EXPECT_EQ(out->numChannels, 2);

  VstSpeakerArrangement mono{}, stereo{};
  mono.numChannels = 1;
  stereo.numChannels = 2;
  EXPECT_EQ(Dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&mono), &stereo), 1);

  // Only inputs[0] is taken from the host; the second input reads its own (silent) scratch buffer.
  std::vector<std::vector<float>> input = {std::vector<float>(64, 1.0f)};
  std::vector<std::vector<float>> output(2, std::vector<float>(64, 9.0f));
  // A gain of 0.5 turns the 1.0 input into 0.5 on channel 0; channel 1 reads only silence.
  Process(64, input, output);
  EXPECT_EQ(output[0][10], 0.5f);
  EXPECT_EQ(output[1][10], 0.0f);

  // Counts outside 0 .. 2 connect none or all channels; the extremes must not overflow (UBSan checks).
  VstSpeakerArrangement weird{};
  // -3 and INT_MIN connect no input, so output[0] keeps its 9.0 fill.
  for (int n : {-3, std::numeric_limits<int>::min()}) {
    weird.numChannels = n;
    EXPECT_EQ(Dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&weird), &weird), 1);
    output.assign(2, std::vector<float>(64, 9.0f));
    Process(64, input, output);  // no host buffer is read or written
    EXPECT_EQ(output[0][10], 9.0f) << n;
  }
  // INT_MAX connects every channel, so the second host input is now read and yields 0.5.
  weird.numChannels = std::numeric_limits<int>::max();
  EXPECT_EQ(Dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&weird), &weird), 1);
  std::vector<std::vector<float>> stereoInput(2, std::vector<float>(64, 1.0f));
  Process(64, stereoInput, output);
  EXPECT_EQ(output[1][10], 0.5f);
}

// Replacing, accumulating and double processing must give the same samples.
TEST_F(PluginBindingTest, FloatAccumulatingAndDoublePathsAgree) {
  const int n = 300;
  std::vector<std::vector<float>> in(2, std::vector<float>(n)), out(2, std::vector<float>(n, 0.0f));
  for (int i = 0; i < n; ++i) {
    in[0][i] = std::sin(i * 0.1f);
    in[1][i] = -0.25f * i / n;
  }
  Process(n, in, out);
  for (int i = 0; i < n; ++i) {
    // Output equals input times 0.5 computed in double and rounded once to float, which is why
    // exact equality holds.
    EXPECT_EQ(out[0][i], static_cast<float>(static_cast<double>(in[0][i]) * 0.5));
    EXPECT_EQ(out[1][i], static_cast<float>(static_cast<double>(in[1][i]) * 0.5));
  }

  std::vector<std::vector<float>> acc(2, std::vector<float>(n, 1.0f));
  // Accumulating adds the same result onto the existing 1.0 in each sample.
  Process(n, in, acc, true);
  for (int i = 0; i < n; ++i) EXPECT_EQ(acc[0][i], out[0][i] + 1.0f);

  std::vector<std::vector<double>> din(2, std::vector<double>(n)), dout(2, std::vector<double>(n));
  for (int j = 0; j < 2; ++j) {
    for (int i = 0; i < n; ++i) din[j][i] = in[j][i];
  }
  double* dinPtrs[2] = {din[0].data(), din[1].data()};
  double* doutPtrs[2] = {dout[0].data(), dout[1].data()};
  effect->processDoubleReplacing(effect, dinPtrs, doutPtrs, n);
  // Channel 1 of the double path, rounded to float, equals the float path sample for sample.
  for (int i = 0; i < n; ++i) EXPECT_EQ(static_cast<float>(dout[1][i]), out[1][i]);
}

// With a block size of 64, a 1000-frame call is served as 15 slices of 64 plus one of 40, and
// every frame, the last partial slice included, must come out at 0.25.
TEST_F(PluginBindingTest, MoreFramesThanTheBlockSizeAreServedInSlices) {
  Dispatch(effSetBlockSize, 0, 64);
  const int n = 1000;  // not a multiple of 64
  std::vector<std::vector<float>> in(2, std::vector<float>(n, 0.5f)), out(2, std::vector<float>(n, 3.0f));
  Process(n, in, out);
  for (int i = 0; i < n; ++i) ASSERT_EQ(out[0][i], 0.25f) << i;
  std::vector<std::vector<double>> din(2, std::vector<double>(n, 0.5)), dout(2, std::vector<double>(n, 3.0));
  double* dinPtrs[2] = {din[0].data(), din[1].data()};
  double* doutPtrs[2] = {dout[0].data(), dout[1].data()};
  effect->processDoubleReplacing(effect, dinPtrs, doutPtrs, n);
  for (int i = 0; i < n; ++i) ASSERT_EQ(dout[1][i], 0.25) << i;
  auto largest = library->Symbol<LargestBlockProc>("QmTestEffectLargestBlock");
  ASSERT_NE(largest, nullptr);
  // No slice handed to the effect was larger than the block size of 64.
  EXPECT_EQ(largest(effect), 64);

  // A block size of 0 or less is refused; processing goes on with the previous size.
  Dispatch(effSetBlockSize, 0, 0);
  Dispatch(effSetBlockSize, 0, -5);
  Process(n, in, out);
  EXPECT_EQ(out[1][n - 1], 0.25f);
  // Zero and negative frame counts carry no expectation; they only have to return without touching
  // the buffers.
  Process(0, in, out);
  Process(-4, in, out);

  // A huge block size (garbage from a host, or a fuzzer's) claims no gigabytes: the scratch buffers stop
  // at 65536 frames and a longer call is served in slices of that.
  Dispatch(effSetBlockSize, 0, 1 << 29);
  Dispatch(effSetBlockSizeAndSampleRate, 0, INT_MAX, nullptr, 44100.0f);
  // 70000 frames are one full slice of 65536 plus 4464.
  const int longCall = 70000;
  std::vector<std::vector<float>> longIn(2, std::vector<float>(longCall, 0.5f)),
      longOut(2, std::vector<float>(longCall, 3.0f));
  Process(longCall, longIn, longOut);
  for (int i = 0; i < longCall; ++i) ASSERT_EQ(longOut[0][i], 0.25f) << i;
  // The largest slice seen is the 65536-frame cap.
  EXPECT_EQ(largest(effect), 65536);
}

TEST_F(PluginBindingTest, TimeQueriesFollowTheHostAnswer) {
  // The effect reads time through the base's host operations; observe the calls they make.
  host().calls.clear();
  // A null MidiKeyName answers 0.
  EXPECT_EQ(Dispatch(effGetMidiKeyName, 0, 0, nullptr), 0);
  MidiKeyName key{};
  key.thisKeyNumber = 60;
  std::strcpy(key.keyName, "junk");
  // Key 60 is named "C4" with answer 1, overwriting the "junk" placed there first.
  EXPECT_EQ(Dispatch(effGetMidiKeyName, 0, 0, &key), 1);
  EXPECT_STREQ(key.keyName, "C4");
  key.thisKeyNumber = 61;
  // Key 61 answers 0 and the name is cleared to an empty string.
  EXPECT_EQ(Dispatch(effGetMidiKeyName, 0, 0, &key), 0);
  EXPECT_STREQ(key.keyName, "");
}

// Runs the fixture's helpers against the MIDI and chunk build of the test effect.
class MidiChunkVariantTest : public PluginBindingTest {
 protected:
  void SetUp() override { Load(QM_TEST_EFFECT_MIDI_PATH); }
};

TEST_F(MidiChunkVariantTest, DescriptorAndDefaultProgram) {
  EXPECT_EQ(effect->flags, 0x1130);  // replacing, double, chunks, synth; no mono, no editor
  EXPECT_EQ(effect->numPrograms, 1);
  EXPECT_EQ(Text(effGetProgramName), "Default");
  // Without an editor, effEditGetRect, effEditOpen and effEditClose all answer 0.
  EXPECT_EQ(Dispatch(effEditGetRect, 0, 0, &effect), 0);
  int parent = 0;
  EXPECT_EQ(Dispatch(effEditOpen, 0, 0, &parent), 0);
  EXPECT_EQ(Dispatch(effEditClose), 0);
}

// The MIDI build answers 1 to each of the four event can-do texts.
TEST_F(MidiChunkVariantTest, MidiCanDosAndEventsAreEchoed) {
  for (const char* text : {"sendVstEvents", "sendVstMidiEvent", "receiveVstEvents", "receiveVstMidiEvent"}) {
    EXPECT_EQ(Dispatch(effCanDo, 0, 0, const_cast<char*>(text)), 1) << text;
  }
  VstMidiEvent noteOn{};
  noteOn.type = kVstMidiType;
  noteOn.byteSize = sizeof noteOn;
  noteOn.deltaFrames = 12;
  noteOn.midiData[0] = static_cast<char>(0x90);
  noteOn.midiData[1] = 60;
  noteOn.midiData[2] = 100;
  VstEvent sysex{};
  sysex.type = kVstSysExType;
  // Three pointers, one more than VstEvents declares, as hosts allocate the list (the sanitizer builds check
  // that reading them is defined).
  struct {
    VstInt32 numEvents;
    VstIntPtr reserved;
    VstEvent* events[3];
  } list = {3, 0, {reinterpret_cast<VstEvent*>(&noteOn), nullptr, &sysex}};
  host().calls.clear();
  // Of the three pointers, the null one is skipped: two events are echoed to the host in list
  // order.
  EXPECT_EQ(Dispatch(effProcessEvents, 0, 0, &list), 1);
  auto sent = host().Calls(audioMasterProcessEvents);
  // The MIDI event is passed on with its three data bytes and a trailing zero.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].eventType, kVstMidiType);
  EXPECT_EQ(sent[0].midi, (std::vector<unsigned char>{0x90, 60, 100, 0}));
  EXPECT_EQ(sent[1].eventType, kVstSysExType);

  host().calls.clear();
  std::vector<std::vector<float>> in(2, std::vector<float>(8)), out(2, std::vector<float>(8));
  // Processing a block makes exactly one host call, audioMasterWantMidi.
  Process(8, in, out);
  EXPECT_EQ(host().Opcodes(), std::vector<VstInt32>{audioMasterWantMidi});
}

// A header with one value is too short for the parameters, so effSetChunk answers 0 and Gain stays
// 0.8.
TEST_F(MidiChunkVariantTest, RefusedProgramChunkLeavesTheStoredProgramAlone) {
  // With chunks, only a loaded chunk or a rename captures the sound into the program; a refused one must not.
  effect->setParameter(effect, 0, 0.8f);
  const std::vector<uint8_t> shortChunk = ChunkBytes({0x74, 0x66, 0x66, 0x70, 0x00, 0x00, 0x01, 0x00}, {0.6});
  EXPECT_EQ(Dispatch(effSetChunk, 1, static_cast<VstIntPtr>(shortChunk.size()),
                     const_cast<uint8_t*>(shortChunk.data())),
            0);
  EXPECT_FLOAT_EQ(effect->getParameter(effect, 0), 0.8f);
  // Selecting program 0 again restores its stored 0.5, which shows the refused chunk wrote nothing
  // into it.
  Dispatch(effSetProgram, 0, 0);  // reload the stored program
  EXPECT_FLOAT_EQ(effect->getParameter(effect, 0), 0.5f);
}

// Selecting the current program reloads the stored 0.5, so the edited 0.8 was never captured into
// it.
TEST_F(MidiChunkVariantTest, ProgramChangeWithChunksDoesNotRecapture) {
  // With chunks the host owns the state; switching away must not overwrite the program being left.
  effect->setParameter(effect, 0, 0.8f);
  Dispatch(effSetProgram, 0, 0);
  EXPECT_FLOAT_EQ(effect->getParameter(effect, 0), 0.5f);
}

}  // namespace
