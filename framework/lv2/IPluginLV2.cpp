#include "framework/lv2/IPluginLV2.h"

#include <lv2/atom/atom.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

#include "framework/plugin/IPluginBase.h"
#include "framework/plugin/IPluginLock.h"
#include "framework/vst2/IPluginVST.h"

namespace {

// Effects are constructed one at a time, as the VST 2 entry point does: their constructors share
// process-wide state (the image cache, the editor's resources).
std::mutex gCreationLock;

/// Answers the effect's VST 2 host calls: in an LV2 host there is no VST 2 host behind them. Edits made in
/// the DSP instance's own editor cannot happen (LV2 hosts show the UI module instead); time queries find no
/// time information.
VstIntPtr VSTCALLBACK Lv2HostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == audioMasterVersion ? 2400 : 0;
}

const LV2_Feature* FindFeature(const LV2_Feature* const* features, const char* uri) {
  for (int i = 0; features && features[i]; ++i) {
    if (std::strcmp(features[i]->URI, uri) == 0) return features[i];
  }
  return nullptr;
}

std::string ChunkKey(const Lv2Effect& effect) {
  return std::string(effect.uri) + "#chunk";
}

}  // namespace

IPluginLV2::IPluginLV2(const Lv2Effect& effect, std::unique_ptr<IPluginBase> plugin, double sampleRate,
                       const LV2_URID_Map* map)
    : mEffect(effect), mPlugin(std::move(plugin)), mLayout{mPlugin->NParams()} {
  const int nParams = mPlugin->NParams();
  mControls.assign(static_cast<size_t>(nParams), nullptr);
  mMeterPorts.assign(static_cast<size_t>(effect.nMeters), nullptr);
  mSeenControls.resize(static_cast<size_t>(nParams));
  mControlsBeforeRestore.resize(static_cast<size_t>(nParams));
  mAwaitsHost.assign(static_cast<size_t>(nParams), 0);
  SeeCurrentValues();
  for (std::vector<double>& scratch : mScratch) scratch.assign(kScratchFrames, 0.0);
  if (map) {
    mChunkKey = map->map(map->handle, ChunkKey(effect).c_str());
    mChunkType = map->map(map->handle, LV2_ATOM__Chunk);
  }

  // The same start as a VST 2 host gives the effect: open (every parameter applied), then the rate.
  IPluginLockGuard guard(mPlugin->Lock());
  mPlugin->NotifyAllParamsChanged();
  mPlugin->SetSampleRate(sampleRate);
  mPlugin->OnReset();
}

IPluginLV2::~IPluginLV2() = default;

const LV2_Descriptor* IPluginLV2::Descriptor() {
  static const LV2_Descriptor descriptor = {QmLv2Effect().uri, Instantiate, ConnectPort,  Activate, Run,
                                            Deactivate,        Cleanup,     ExtensionData};
  return &descriptor;
}

LV2_Handle IPluginLV2::Instantiate(const LV2_Descriptor*, double sampleRate, const char*,
                                   const LV2_Feature* const* features) {
  // Without URID mapping (simple hosts such as file processors) the plug-in runs but cannot save state.
  const LV2_Feature* mapFeature = FindFeature(features, LV2_URID__map);
  if (!(sampleRate > 0.0)) return nullptr;
  const Lv2Effect& effect = QmLv2Effect();
  try {
    std::unique_ptr<IPluginBase> plugin;
    {
      std::lock_guard<std::mutex> guard(gCreationLock);
      plugin.reset(effect.create(Lv2HostCallback));
      if (!plugin) return nullptr;
      IPluginLockGuard instanceGuard(plugin->Lock());
      plugin->EnsureOnePreset();
    }
    return new IPluginLV2(effect, std::move(plugin), sampleRate,
                          mapFeature ? static_cast<const LV2_URID_Map*>(mapFeature->data) : nullptr);
  } catch (...) {
    return nullptr;
  }
}

void IPluginLV2::ConnectPort(LV2_Handle instance, uint32_t port, void* data) {
  auto* self = static_cast<IPluginLV2*>(instance);
  const Lv2PortLayout& layout = self->mLayout;
  const int p = static_cast<int>(port);
  if (p < 0) return;
  if (p < layout.nParams) {
    self->mControls[p] = static_cast<const float*>(data);
  } else if (p < layout.AudioOut(0)) {
    self->mAudioIn[p - layout.AudioIn(0)] = static_cast<const float*>(data);
  } else if (p < layout.Latency()) {
    self->mAudioOut[p - layout.AudioOut(0)] = static_cast<float*>(data);
  } else if (p == layout.Latency()) {
    self->mLatencyPort = static_cast<float*>(data);
  } else if (p < layout.Count(self->mEffect.nMeters)) {
    self->mMeterPorts[p - layout.Meter(0)] = static_cast<float*>(data);
  }
}

void IPluginLV2::Activate(LV2_Handle instance) {
  auto* self = static_cast<IPluginLV2*>(instance);
  IPluginLockGuard guard(self->mPlugin->Lock());
  try {
    self->mPlugin->OnActivate(true);
  } catch (...) {
  }
}

void IPluginLV2::Deactivate(LV2_Handle instance) {
  auto* self = static_cast<IPluginLV2*>(instance);
  IPluginLockGuard guard(self->mPlugin->Lock());
  try {
    self->mPlugin->OnActivate(false);
    self->mPlugin->OnReset();
  } catch (...) {
  }
}

void IPluginLV2::Cleanup(LV2_Handle instance) {
  delete static_cast<IPluginLV2*>(instance);
}

void IPluginLV2::Run(LV2_Handle instance, uint32_t nFrames) {
  auto* self = static_cast<IPluginLV2*>(instance);
  IPluginLockGuard guard(self->mPlugin->Lock());
  try {
    self->ApplyControlPorts();
    const bool audioConnected =
        self->mAudioIn[0] && self->mAudioIn[1] && self->mAudioOut[0] && self->mAudioOut[1];
    // The scratch buffers hold one block; longer runs are processed in slices of it.
    for (uint32_t offset = 0; audioConnected && offset < nFrames; offset += kScratchFrames) {
      self->ProcessSlice(offset, static_cast<int>(std::min<uint32_t>(kScratchFrames, nFrames - offset)));
    }
    self->WriteOutputPorts();
  } catch (...) {
  }
}

void IPluginLV2::ApplyControlPorts() {
  for (int i = 0; i < mLayout.nParams; ++i) {
    if (!mControls[i]) continue;
    const float portValue = *mControls[i];
    // NaN never equals itself: compare the bits so a NaN port is applied once, not every block.
    if (std::memcmp(&portValue, &mSeenControls[i], sizeof portValue) == 0) {
      mAwaitsHost[i] = 0;
      continue;
    }
    if (mAwaitsHost[i] && std::memcmp(&portValue, &mControlsBeforeRestore[i], sizeof portValue) == 0)
      continue;
    mAwaitsHost[i] = 0;
    mSeenControls[i] = portValue;
    mPlugin->GetParam(i)->SetClamped(portValue);  // NaN counts as the minimum
    mPlugin->OnParameterChange(i);
  }
}

void IPluginLV2::SeeCurrentValues() {
  for (int i = 0; i < mLayout.nParams; ++i)
    mSeenControls[i] = static_cast<float>(mPlugin->GetParam(i)->Value());
}

void IPluginLV2::AwaitHostPorts() {
  for (int i = 0; i < mLayout.nParams; ++i) {
    // A second restore before the host caught up keeps the values the ports still show.
    if (!mAwaitsHost[i]) mControlsBeforeRestore[i] = mSeenControls[i];
    mAwaitsHost[i] = 1;
  }
}

void IPluginLV2::ProcessSlice(uint32_t offset, int nFrames) {
  double* inputs[2] = {mScratch[0].data(), mScratch[1].data()};
  double* outputs[2] = {mScratch[2].data(), mScratch[3].data()};
  for (int c = 0; c < 2; ++c) {
    const float* source = mAudioIn[c] + offset;
    for (int i = 0; i < nFrames; ++i) inputs[c][i] = source[i];
  }
  mPlugin->ProcessBlock(inputs, outputs, nFrames);
  for (int c = 0; c < 2; ++c) {
    float* destination = mAudioOut[c] + offset;
    for (int i = 0; i < nFrames; ++i) destination[i] = static_cast<float>(outputs[c][i]);
  }
}

void IPluginLV2::WriteOutputPorts() {
  if (mLatencyPort) *mLatencyPort = static_cast<float>(mPlugin->GetLatency());
  for (int m = 0; m < mEffect.nMeters; ++m) {
    if (mMeterPorts[m]) *mMeterPorts[m] = static_cast<float>(mEffect.meterLevel(*mPlugin, m));
  }
}

const void* IPluginLV2::ExtensionData(const char* uri) {
  static const LV2_State_Interface state = {SaveState, RestoreState};
  return std::strcmp(uri, LV2_STATE__interface) == 0 ? &state : nullptr;
}

LV2_State_Status IPluginLV2::SaveState(LV2_Handle instance, LV2_State_Store_Function store,
                                       LV2_State_Handle handle, uint32_t, const LV2_Feature* const*) {
  auto* self = static_cast<IPluginLV2*>(instance);
  if (!self->mChunkKey) return LV2_STATE_ERR_NO_FEATURE;
  IPluginLockGuard guard(self->mPlugin->Lock());
  try {
    IPluginBase::WriteChunkHeader(&self->mStateChunk);
    if (!self->mPlugin->SaveState(&self->mStateChunk) || self->mStateChunk.Size() == 0) {
      return LV2_STATE_ERR_UNKNOWN;
    }
    return store(handle, self->mChunkKey, self->mStateChunk.Data(),
                 static_cast<size_t>(self->mStateChunk.Size()), self->mChunkType,
                 LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
  } catch (...) {
    return LV2_STATE_ERR_UNKNOWN;
  }
}

LV2_State_Status IPluginLV2::RestoreState(LV2_Handle instance, LV2_State_Retrieve_Function retrieve,
                                          LV2_State_Handle handle, uint32_t, const LV2_Feature* const*) {
  auto* self = static_cast<IPluginLV2*>(instance);
  if (!self->mChunkKey) return LV2_STATE_ERR_NO_FEATURE;
  size_t size = 0;
  uint32_t type = 0, flags = 0;
  const void* data = retrieve(handle, self->mChunkKey, &size, &type, &flags);
  if (!data) return LV2_STATE_ERR_NO_PROPERTY;
  if (type != self->mChunkType) return LV2_STATE_ERR_BAD_TYPE;
  if (size > static_cast<size_t>(INT32_MAX)) return LV2_STATE_ERR_UNKNOWN;
  IPluginLockGuard guard(self->mPlugin->Lock());
  try {
    IStateChunk& chunk = self->mStateChunk;
    chunk.Resize(static_cast<int>(size));
    if (size) std::memcpy(chunk.Data(), data, size);
    int pos = 0;
    IPluginBase::ReadChunkHeader(&chunk, &pos);
    // A state too short for every parameter (or a broken header) is refused before anything is applied.
    const int64_t needed = static_cast<int64_t>(sizeof(double)) * self->mPlugin->NParams();
    if (pos < 0 || chunk.Size() - pos < needed) return LV2_STATE_ERR_UNKNOWN;
    if (self->mPlugin->LoadState(&chunk, pos) < 0) return LV2_STATE_ERR_UNKNOWN;
    // Ports that show the restored values keep them exact; a port the host sets otherwise wins at the
    // next block (control ports are the host's), but not the value it held before the restore.
    self->AwaitHostPorts();
    self->SeeCurrentValues();
    self->mPlugin->PushParamsToEditor();
    return LV2_STATE_SUCCESS;
  } catch (...) {
    return LV2_STATE_ERR_UNKNOWN;
  }
}
