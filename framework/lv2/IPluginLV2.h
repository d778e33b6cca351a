// The LV2 binding of a plug-in base: an LV2 instance owns one effect and drives it only through the base's
// operations, as the VST 2 binding does. Control input ports carry the parameters' plain values; the audio
// ports are always stereo; output ports report the latency and the meters. The State extension saves and
// restores the same bytes as the VST 2 chunk.
#pragma once

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <memory>
#include <vector>

#include "framework/lv2/Lv2Effect.h"
#include "framework/plugin/IStateChunk.h"

class IPluginLV2 {
 public:
  /// The descriptor of the effect's plug-in (the module's only one).
  static const LV2_Descriptor* Descriptor();

 private:
  IPluginLV2(const Lv2Effect& effect, std::unique_ptr<IPluginBase> plugin, double sampleRate,
             const LV2_URID_Map* map);
  ~IPluginLV2();

  static LV2_Handle Instantiate(const LV2_Descriptor* descriptor, double sampleRate, const char* bundlePath,
                                const LV2_Feature* const* features);
  static void ConnectPort(LV2_Handle instance, uint32_t port, void* data);
  static void Activate(LV2_Handle instance);
  static void Run(LV2_Handle instance, uint32_t nFrames);
  static void Deactivate(LV2_Handle instance);
  static void Cleanup(LV2_Handle instance);
  static const void* ExtensionData(const char* uri);
  static LV2_State_Status SaveState(LV2_Handle instance, LV2_State_Store_Function store,
                                    LV2_State_Handle handle, uint32_t flags,
                                    const LV2_Feature* const* features);
  static LV2_State_Status RestoreState(LV2_Handle instance, LV2_State_Retrieve_Function retrieve,
                                       LV2_State_Handle handle, uint32_t flags,
                                       const LV2_Feature* const* features);

  /// Applies the control ports the host has moved since the last block. Lock held.
  void ApplyControlPorts();
  /// Takes the parameters' current values (as floats) as the values the ports were last seen with.
  void SeeCurrentValues();
  /// After a restore: the ports' values until then stay unapplied until the host shows new ones.
  void AwaitHostPorts();
  /// Runs nFrames (at most one scratch block) from the host's float buffers at offset. Lock held.
  void ProcessSlice(uint32_t offset, int nFrames);
  void WriteOutputPorts();

  static constexpr int kScratchFrames = 1024;

  const Lv2Effect& mEffect;
  std::unique_ptr<IPluginBase> mPlugin;
  Lv2PortLayout mLayout;
  LV2_URID mChunkKey = 0;
  LV2_URID mChunkType = 0;
  std::vector<const float*> mControls;  // one per parameter
  const float* mAudioIn[2] = {};
  float* mAudioOut[2] = {};
  float* mLatencyPort = nullptr;
  std::vector<float*> mMeterPorts;
  // The control values last taken from the ports: a port that still holds it is not applied again, so a
  // parameter keeps its exact value (a chunk's double, a default) until the host moves the port.
  std::vector<float> mSeenControls;
  // After a restore the ports show the old values until the host sets them (a host's own threads may run a
  // block in between): while a port awaits the host, its value from before the restore is not applied either.
  std::vector<float> mControlsBeforeRestore;
  std::vector<uint8_t> mAwaitsHost;
  std::vector<double> mScratch[4];
  IStateChunk mStateChunk;
};
