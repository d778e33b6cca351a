// The LV2 plug-in module, loaded by its descriptor as a host loads it: control ports drive the parameters,
// the State extension carries the VST 2 chunk's bytes, long runs are sliced, and the latency and meter
// ports report what the effect reports. The reference is the same effect class built into this test.
#include <gtest/gtest.h>
#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>
#include <serd/serd.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "effect/Quillmarrow2.h"
#include "framework/lv2/Lv2Effect.h"
#include "tests/lv2/Lv2TestHost.h"

namespace {

constexpr double kRate = 44100.0;
const Lv2PortLayout kLayout{kNumParams};
constexpr int kMeters = 2;

using Bytes = std::vector<uint8_t>;

/// The reference: the effect in this process, started as the binding starts it.
struct Reference {
  std::unique_ptr<Quillmarrow2> plugin{new Quillmarrow2(nullptr)};
  Reference() {
    plugin->NotifyAllParamsChanged();
    plugin->SetSampleRate(kRate);
    plugin->OnReset();
  }
  void Set(int idx, double plain) {
    plugin->GetParam(idx)->Set(plain);
    plugin->OnParameterChange(idx);
  }
  Bytes Chunk() {
    IStateChunk chunk;
    IPluginBase::WriteChunkHeader(&chunk);
    plugin->SaveState(&chunk);
    return Bytes(chunk.Data(), chunk.Data() + chunk.Size());
  }
};

/// A property store for the State extension: one value per key, with its type.
struct StateStore {
  struct Entry {
    LV2_URID key;
    Bytes value;
    LV2_URID type;
  };
  std::vector<Entry> entries;
  static LV2_State_Status Store(LV2_State_Handle handle, uint32_t key, const void* value, size_t size,
                                uint32_t type, uint32_t) {
    const auto* bytes = static_cast<const uint8_t*>(value);
    static_cast<StateStore*>(handle)->entries.push_back({key, Bytes(bytes, bytes + size), type});
    return LV2_STATE_SUCCESS;
  }
  static const void* Retrieve(LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type,
                              uint32_t* flags) {
    for (const Entry& entry : static_cast<StateStore*>(handle)->entries) {
      if (entry.key != key) continue;
      *size = entry.value.size();
      *type = entry.type;
      *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
      return entry.value.data();
    }
    return nullptr;
  }
};

/// One instance of the built plug-in with every port connected; control ports start at the defaults the
/// .ttl gives (the parameters' defaults as floats), as a host starts them.
class Lv2Instance {
 public:
  explicit Lv2Instance(bool withMap = true) : mModule(QM_LV2_DSP) {
    auto entry = mModule.Find<const LV2_Descriptor* (*)(uint32_t)>("lv2_descriptor");
    if (!entry || !(mDescriptor = entry(0))) return;
    LV2_Feature mapFeature{LV2_URID__map, mMap.Feature()};
    const LV2_Feature* features[] = {&mapFeature, nullptr};
    const LV2_Feature* noFeatures[] = {nullptr};
    mHandle = mDescriptor->instantiate(mDescriptor, kRate, QM_LV2_BUNDLE, withMap ? features : noFeatures);
    if (!mHandle) return;
    Reference defaults;
    for (int i = 0; i < kNumParams; ++i) {
      mControls[i] = static_cast<float>(defaults.plugin->GetParam(i)->Value());
      mDescriptor->connect_port(mHandle, i, &mControls[i]);
    }
    mDescriptor->connect_port(mHandle, kLayout.Latency(), &mLatency);
    for (int m = 0; m < kMeters; ++m) mDescriptor->connect_port(mHandle, kLayout.Meter(m), &mMeters[m]);
    mDescriptor->activate(mHandle);
    mState = static_cast<const LV2_State_Interface*>(mDescriptor->extension_data(LV2_STATE__interface));
  }
  ~Lv2Instance() {
    if (!mHandle) return;
    mDescriptor->deactivate(mHandle);
    mDescriptor->cleanup(mHandle);
  }
  bool Ok() const { return mHandle && mState; }
  float& Control(int idx) { return mControls[idx]; }
  /// Sets every control port to a plug-in's values, as a host does when it restores a state or preset.
  void ShowOnPorts(const IPluginBase& plugin) {
    for (int i = 0; i < kNumParams; ++i) mControls[i] = static_cast<float>(plugin.GetParam(i)->Value());
  }
  float Latency() const { return mLatency; }
  float Meter(int m) const { return mMeters[m]; }

  /// Runs inputs (two channels of equal length) through the plug-in in one call; out may alias in.
  void Run(const float* inL, const float* inR, float* outL, float* outR, uint32_t n) {
    mDescriptor->connect_port(mHandle, kLayout.AudioIn(0), const_cast<float*>(inL));
    mDescriptor->connect_port(mHandle, kLayout.AudioIn(1), const_cast<float*>(inR));
    mDescriptor->connect_port(mHandle, kLayout.AudioOut(0), outL);
    mDescriptor->connect_port(mHandle, kLayout.AudioOut(1), outR);
    mDescriptor->run(mHandle, n);
  }
  void RunSilence(uint32_t n = 64) {
    std::vector<float> in(n, 0.0f), outL(n), outR(n);
    Run(in.data(), in.data(), outL.data(), outR.data(), n);
  }
  /// The saved state's one property (the chunk), or nothing when saving failed.
  Bytes Save() {
    StateStore store;
    if (mState->save(mHandle, StateStore::Store, &store, 0, nullptr) != LV2_STATE_SUCCESS) return {};
    EXPECT_EQ(store.entries.size(), 1u);
    if (store.entries.empty()) return {};
    EXPECT_EQ(store.entries[0].type, UridMap::Map(&mMap, LV2_ATOM__Chunk));
    return store.entries[0].value;
  }
  LV2_State_Status Restore(const Bytes& chunk, const char* type = LV2_ATOM__Chunk, bool present = true) {
    StateStore store;
    if (present) {
      store.entries.push_back(
          {UridMap::Map(&mMap, "urn:orvantil:quillmarrow2#chunk"), chunk, UridMap::Map(&mMap, type)});
    }
    return mState->restore(mHandle, StateStore::Retrieve, &store, 0, nullptr);
  }

 private:
  Lv2Module mModule;
  UridMap mMap;
  const LV2_Descriptor* mDescriptor = nullptr;
  LV2_Handle mHandle = nullptr;
  const LV2_State_Interface* mState = nullptr;
  float mControls[kNumParams] = {};
  float mLatency = -1.0f;
  float mMeters[kMeters] = {-1.0f, -1.0f};
};

std::vector<float> Burst(uint32_t n, uint32_t loud, float level, unsigned seed) {
  std::vector<float> samples(n, 0.0f);
  for (uint32_t i = 0; i < loud && i < n; ++i) {
    seed = seed * 1664525u + 1013904223u;
    samples[i] = level * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
  }
  return samples;
}

class Lv2Plugin : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(lv2.Ok()) << "cannot load " << QM_LV2_DSP << ": " << dlerror(); }
  Lv2Instance lv2;
  Reference reference;
};

// ---- Control ports and state ----

TEST_F(Lv2Plugin, SavedStateIsTheVst2ChunkAndUntouchedPortsKeepExactValues) {
  lv2.Control(kQMmix) = 0.25f;
  lv2.Control(kType) = 12.0f;
  lv2.RunSilence();
  reference.Set(kQMmix, 0.25);
  reference.Set(kType, 12.0);
  // The defaults stay the exact doubles (0.186, not the float the port holds): the ports were not moved.
  const Bytes saved = lv2.Save();
  EXPECT_EQ(saved.size(), 232u);
  EXPECT_EQ(saved, reference.Chunk());
}

TEST_F(Lv2Plugin, RestoredStateStaysExactWhereThePortsShowItAndPortsThatDifferWin) {
  reference.plugin->LoadPreset(13);  // "Echoes": two-decimal values that no float holds exactly
  const Bytes echoes = reference.Chunk();
  ASSERT_EQ(lv2.Restore(echoes), LV2_STATE_SUCCESS);
  // The host shows the restored values on its controls, except "Damp", which it had set to 0.75 (a session
  // whose state was saved before its last port change).
  for (int i = 0; i < kNumParams; ++i)
    lv2.Control(i) = static_cast<float>(reference.plugin->GetParam(i)->Value());
  lv2.Control(kQMdamp) = 0.75f;
  lv2.RunSilence();
  reference.Set(kQMdamp, 0.75);
  EXPECT_EQ(lv2.Save(), reference.Chunk());
}

TEST_F(Lv2Plugin, BlocksRunBeforeTheHostShowsARestoredStateOnThePortsKeepIt) {
  // Two restores (a host loading a session, then a preset) before the host sets its ports.
  reference.plugin->LoadPreset(3);
  const Bytes combs4 = reference.Chunk();
  reference.plugin->LoadPreset(13);
  const Bytes echoes = reference.Chunk();
  ASSERT_EQ(lv2.Restore(combs4), LV2_STATE_SUCCESS);
  ASSERT_EQ(lv2.Restore(echoes), LV2_STATE_SUCCESS);
  lv2.RunSilence();  // the ports still show the defaults
  EXPECT_EQ(lv2.Save(), echoes);
  lv2.ShowOnPorts(*reference.plugin);
  lv2.RunSilence();
  EXPECT_EQ(lv2.Save(), echoes);
  // Once the host has shown the state, a port moved back to its old value is applied as any move is.
  Reference fresh;
  lv2.Control(kComb01) = static_cast<float>(fresh.plugin->GetParam(kComb01)->Value());  // 0.186, not 0.64
  lv2.RunSilence();
  reference.Set(kComb01, lv2.Control(kComb01));
  EXPECT_EQ(lv2.Save(), reference.Chunk());
}

TEST_F(Lv2Plugin, RefusedStatesChangeNothing) {
  lv2.Control(kQMmix) = 0.25f;
  lv2.RunSilence();
  const Bytes before = lv2.Save();
  Bytes shortChunk = before;
  shortChunk.resize(8 + 3 * 8);  // the header and three values
  Bytes brokenHeader(before.begin(), before.begin() + 6);
  EXPECT_NE(lv2.Restore(shortChunk), LV2_STATE_SUCCESS);
  EXPECT_NE(lv2.Restore(brokenHeader), LV2_STATE_SUCCESS);
  EXPECT_EQ(lv2.Restore(before, LV2_ATOM__String), LV2_STATE_ERR_BAD_TYPE);
  EXPECT_EQ(lv2.Restore(before, LV2_ATOM__Chunk, false), LV2_STATE_ERR_NO_PROPERTY);
  lv2.RunSilence();
  EXPECT_EQ(lv2.Save(), before);
}

TEST_F(Lv2Plugin, ChunkWithoutHeaderIsABareParameterState) {
  reference.plugin->LoadPreset(3);
  const Bytes withHeader = reference.Chunk();
  ASSERT_EQ(lv2.Restore(Bytes(withHeader.begin() + 8, withHeader.end())), LV2_STATE_SUCCESS);
  lv2.ShowOnPorts(*reference.plugin);
  EXPECT_EQ(lv2.Save(), withHeader);
}

TEST_F(Lv2Plugin, PortValuesOutsideTheRangeAreClampedAndNaNCountsAsTheMinimum) {
  lv2.Control(kQMmix) = std::numeric_limits<float>::quiet_NaN();
  lv2.Control(kType) = 99.0f;
  lv2.Control(kQMdamp) = -3.0f;
  lv2.Control(kQMlevel) = std::numeric_limits<float>::infinity();
  lv2.RunSilence();
  lv2.RunSilence();  // a NaN port is applied once, not again each block
  reference.Set(kQMmix, 0.0);
  reference.Set(kType, 19.0);
  reference.Set(kQMdamp, 0.0);
  reference.Set(kQMlevel, 1.0);
  EXPECT_EQ(lv2.Save(), reference.Chunk());
}

TEST(Lv2PluginWithoutUridMap, RunsButCannotSaveState) {
  Lv2Instance lv2(false);
  ASSERT_TRUE(lv2.Ok());
  std::vector<float> in = Burst(256, 256, 0.5f, 3), outL(256), outR(256);
  lv2.Run(in.data(), in.data(), outL.data(), outR.data(), 256);
  EXPECT_NE(outL[255], 0.0f);
  EXPECT_TRUE(lv2.Save().empty());
}

// ---- Audio, latency, meters ----

TEST_F(Lv2Plugin, LongRunsAreSlicedAndInPlaceBuffersWork) {
  constexpr uint32_t n = 3000;  // more than the binding's scratch block
  const std::vector<float> inL = Burst(n, 2000, 0.6f, 1), inR = Burst(n, 2000, 0.4f, 2);
  std::vector<float> outL(n), outR(n);
  lv2.Run(inL.data(), inR.data(), outL.data(), outR.data(), n);

  // The reference sees the same slices: 1024, 1024, 952 frames.
  std::vector<double> dL(inL.begin(), inL.end()), dR(inR.begin(), inR.end()), oL(n), oR(n);
  for (uint32_t offset = 0; offset < n; offset += 1024) {
    const int count = static_cast<int>(std::min<uint32_t>(1024, n - offset));
    double* in[2] = {dL.data() + offset, dR.data() + offset};
    double* out[2] = {oL.data() + offset, oR.data() + offset};
    reference.plugin->ProcessBlock(in, out, count);
  }
  for (uint32_t i = 0; i < n; ++i) {
    ASSERT_EQ(outL[i], static_cast<float>(oL[i])) << "left, frame " << i;
    ASSERT_EQ(outR[i], static_cast<float>(oR[i])) << "right, frame " << i;
  }

  // Hosts may hand the same buffers for input and output.
  Lv2Instance inPlace;
  std::vector<float> bufL = inL, bufR = inR;
  inPlace.Run(bufL.data(), bufR.data(), bufL.data(), bufR.data(), n);
  EXPECT_EQ(bufL, outL);
  EXPECT_EQ(bufR, outR);
}

TEST_F(Lv2Plugin, LatencyPortFollowsTheLimiterAndMetersFollowTheOutput) {
  lv2.RunSilence();
  EXPECT_EQ(lv2.Latency(), static_cast<float>(reference.plugin->GetLatency()));
  lv2.Control(kLimit) = 0.0f;
  lv2.RunSilence();
  reference.Set(kLimit, 0.0);
  EXPECT_EQ(lv2.Latency(), static_cast<float>(reference.plugin->GetLatency()));

  const std::vector<float> loud = Burst(512, 512, 0.8f, 5);
  std::vector<float> outL(512), outR(512);
  lv2.Run(loud.data(), loud.data(), outL.data(), outR.data(), 512);
  EXPECT_GT(lv2.Meter(0), 0.05f);
  EXPECT_GT(lv2.Meter(1), 0.05f);
}

// ---- The generated presets ----

/// The preset's state chunk and label, read from presets.ttl as written.
bool ReadPreset(int program, Bytes* chunk, std::string* label) {
  std::ifstream file(std::string(QM_LV2_BUNDLE) + "/presets.ttl");
  std::stringstream text;
  text << file.rdbuf();
  const std::string all = text.str();
  char uri[64];
  std::snprintf(uri, sizeof uri, "#preset-%02d>", program);
  const size_t start = all.find(uri);
  if (start == std::string::npos) return false;
  const size_t labelAt = all.find("rdfs:label \"", start) + 12;
  *label = all.substr(labelAt, all.find('"', labelAt) - labelAt);
  const size_t dataAt = all.find("#chunk> \"", start) + 9;
  const std::string base64 = all.substr(dataAt, all.find('"', dataAt) - dataAt);
  size_t size = 0;
  void* data = serd_base64_decode(reinterpret_cast<const uint8_t*>(base64.data()), base64.size(), &size);
  chunk->assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
  serd_free(data);
  return true;
}

TEST_F(Lv2Plugin, EveryProgramIsAPresetWhoseStateIsTheProgramsChunk) {
  for (int program : {0, 3, 13, 19, 63}) {
    Bytes chunk;
    std::string label;
    ASSERT_TRUE(ReadPreset(program, &chunk, &label)) << "program " << program;
    reference.plugin->LoadPreset(program);
    EXPECT_EQ(label, reference.plugin->GetPresetName(program));
    EXPECT_EQ(chunk, reference.Chunk()) << "program " << program;
    ASSERT_EQ(lv2.Restore(chunk), LV2_STATE_SUCCESS);
    lv2.ShowOnPorts(*reference.plugin);
    EXPECT_EQ(lv2.Save(), chunk);
  }
  Bytes chunk;
  std::string label;
  EXPECT_FALSE(ReadPreset(64, &chunk, &label));
}

}  // namespace
