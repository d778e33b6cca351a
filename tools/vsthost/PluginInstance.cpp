/*
 * Loads a VST 2 library, calls its entry point and starts the effect, then wraps the dispatcher
 * and the parameter and processing entries as typed methods for the commands. Callbacks from the
 * plug-in reach the owning instance through the thread-local loadingInstance while the entry point
 * runs, and through the descriptor's resvd1 field after that. Load must succeed before any other
 * method is called. The destructor stops and closes the effect, and only then does the library
 * member unload the code. Processing cuts spans into blocks and advances the sample position that
 * the time information reports.
 */
#include "tools/vsthost/PluginInstance.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "tools/vsthost/HostError.h"

namespace vsthost {
namespace {

// The instance whose entry point is running: plug-ins may call back before the host knows their AEffect.
thread_local PluginInstance* loadingInstance = nullptr;

// Plug-ins overrun the published text sizes often enough that the host hands out far larger buffers.
constexpr size_t kTextBufferBytes = 512;

// Passed as the value of effSetProcessPrecision when double precision is requested.
constexpr VstIntPtr kProcessPrecision64 = 1;

// The directory test comes first because opening a directory for reading can succeed on POSIX
// systems. The error_code overload keeps a missing path from throwing here, so fopen reports it
// with the errno text.
void CheckReadable(const std::string& path) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) {
    throw HostError("cannot read plug-in '" + path + "': it is a directory");
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) throw HostError("cannot read plug-in '" + path + "': " + std::strerror(errno));
  std::fclose(file);
}

// Eight hex digits with a prefix, so 0x1234 becomes 0x00001234.
std::string Hex32(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof(text), "0x%08X", value);
  return text;
}

}  // namespace

// Reads the most significant byte first, so 0x41424344 gives ABCD. Any byte outside 32 to 126,
// whether char is signed or not, becomes '?', so a zero byte shows as '?'.
std::string FourCharacters(int32_t id) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    char c = static_cast<char>((static_cast<uint32_t>(id) >> shift) & 0xFF);
    text += (c >= 32 && c < 127) ? c : '?';
  }
  return text;
}

PluginInstance::PluginInstance(std::unique_ptr<PluginLibrary> library, const std::string& path,
                               const HostSettings& settings)
    : mLibrary(std::move(library)), mPath(path), mSettings(settings) {
  mEvents.reserve(256);
}

// Bad settings are rejected before the file is touched, and VSTPluginMain is preferred over main.
// If a later step throws, the destructor sees a null mEffect and does nothing, or sees mStarted
// still false and sends only effClose.
std::unique_ptr<PluginInstance> PluginInstance::Load(const std::string& path, const HostSettings& settings) {
  if (settings.blockSize < 1) throw HostError("block size must be at least 1");
  if (!(settings.sampleRate > 0.0)) throw HostError("sample rate must be positive");
  CheckReadable(path);
  std::unique_ptr<PluginLibrary> library = PluginLibrary::Open(path);

  auto entry = reinterpret_cast<VstPluginMainProc>(library->Symbol("VSTPluginMain"));
  if (entry == nullptr) entry = reinterpret_cast<VstPluginMainProc>(library->Symbol("main"));
  if (entry == nullptr) {
    throw HostError("'" + path +
                    "' is not a VST 2 plug-in: it exports no VSTPluginMain (nor main) entry point");
  }

  std::unique_ptr<PluginInstance> instance(new PluginInstance(std::move(library), path, settings));
  // The plug-in may call the host before the entry point returns, when resvd1 is not yet set, so
  // the callback falls back to this pointer for those calls.
  loadingInstance = instance.get();
  AEffect* effect = entry(&PluginInstance::HostCallback);
  loadingInstance = nullptr;
  if (effect == nullptr) {
    throw HostError("the entry point of '" + path + "' returned no effect (null)");
  }
  if (effect->magic != kEffectMagic) {
    // Nothing in a descriptor without the magic number can be trusted, not even its dispatcher.
    throw HostError("the entry point of '" + path + "' returned a descriptor with bad magic " +
                    Hex32(static_cast<uint32_t>(effect->magic)) + " (expected 'VstP')");
  }
  instance->mEffect = effect;
  // Set only after the magic check, so callbacks from now on find the instance through the
  // descriptor itself.
  effect->resvd1 = reinterpret_cast<VstIntPtr>(instance.get());  // reserved for the host

  // The order is fixed: open, then sample rate and block size, optionally precision, and resume
  // last. mStarted is set only after the resume, so the destructor suspends only an instance that
  // was resumed.
  instance->Dispatch(effOpen);
  instance->Dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(settings.sampleRate));
  instance->Dispatch(effSetBlockSize, 0, settings.blockSize);
  if (settings.doublePrecision) instance->Dispatch(effSetProcessPrecision, 0, kProcessPrecision64);
  instance->Dispatch(effMainsChanged, 0, 1);
  instance->mStarted = true;
  return instance;
}

// Members are destroyed after this body runs, so the library, as the first member, unloads only
// after effClose has returned.
PluginInstance::~PluginInstance() {
  if (mEffect == nullptr) return;
  if (mStarted) Dispatch(effMainsChanged, 0, 0);
  Dispatch(effClose);
  mEffect = nullptr;
}

VstIntPtr PluginInstance::Dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  return mEffect->dispatcher(mEffect, opcode, index, value, ptr, opt);
}

// The buffer is zero-filled and one byte longer than handed out, and its last byte is forced to
// zero. The result therefore ends inside the buffer even when the plug-in writes 512 non-zero
// bytes.
std::string PluginInstance::DispatchText(VstInt32 opcode, VstInt32 index) {
  char text[kTextBufferBytes + 1] = {};
  Dispatch(opcode, index, 0, text);
  text[kTextBufferBytes] = 0;
  return text;
}

std::string PluginInstance::EffectName() {
  return DispatchText(effGetEffectName, 0);
}
std::string PluginInstance::VendorName() {
  return DispatchText(effGetVendorString, 0);
}
std::string PluginInstance::ProductName() {
  return DispatchText(effGetProductString, 0);
}
int PluginInstance::VendorVersion() {
  return static_cast<int>(Dispatch(effGetVendorVersion));
}
int PluginInstance::VstVersion() {
  return static_cast<int>(Dispatch(effGetVstVersion));
}
int PluginInstance::Category() {
  return static_cast<int>(Dispatch(effGetPlugCategory));
}

std::string PluginInstance::ParamName(int index) {
  return DispatchText(effGetParamName, index);
}
std::string PluginInstance::ParamLabel(int index) {
  return DispatchText(effGetParamLabel, index);
}
std::string PluginInstance::ParamDisplay(int index) {
  return DispatchText(effGetParamDisplay, index);
}
float PluginInstance::GetParam(int index) {
  return mEffect->getParameter(mEffect, index);
}
void PluginInstance::SetParam(int index, float value) {
  mEffect->setParameter(mEffect, index, value);
}

int PluginInstance::Program() {
  return static_cast<int>(Dispatch(effGetProgram));
}
void PluginInstance::SetProgram(int index) {
  Dispatch(effSetProgram, 0, index);
}
std::string PluginInstance::ProgramName() {
  return DispatchText(effGetProgramName, 0);
}

// strncpy into a zeroed buffer of size minus one keeps a terminator, so longer names are cut to
// kVstProgramNameBytes minus one characters.
void PluginInstance::SetProgramName(const std::string& name) {
  char text[kVstProgramNameBytes] = {};
  std::strncpy(text, name.c_str(), sizeof(text) - 1);
  Dispatch(effSetProgramName, 0, 0, text);
}

// If any indexed request answers non-zero, every name comes from those requests. Otherwise each
// program is selected in turn. For example, with 3 silent programs and program 1 current, it sets
// 0, 1 and 2, reads each name, and sets 1 again.
std::vector<std::string> PluginInstance::ProgramNames() {
  std::vector<std::string> names;
  bool indexed = false;
  for (int i = 0; i < NumPrograms(); ++i) {
    char text[kTextBufferBytes + 1] = {};
    if (Dispatch(effGetProgramNameIndexed, i, -1, text) != 0) indexed = true;
    text[kTextBufferBytes] = 0;
    names.emplace_back(text);
  }
  if (indexed || NumPrograms() == 0) return names;
  // Older plug-ins only name the current program: visit each one, then go back.
  const int current = Program();
  for (int i = 0; i < NumPrograms(); ++i) {
    SetProgram(i);
    names[i] = ProgramName();
  }
  SetProgram(current);
  return names;
}

// Index 0 asks for the bank and 1 for the current program. The bytes are copied at once because
// the plug-in owns the memory behind the pointer. A size of zero or less, or a null pointer, gives
// an empty vector.
std::vector<uint8_t> PluginInstance::GetChunk(bool bank) {
  void* data = nullptr;
  VstIntPtr size = Dispatch(effGetChunk, bank ? 0 : 1, 0, &data);
  if (size <= 0 || data == nullptr) return {};
  const auto* bytes = static_cast<const uint8_t*>(data);
  return std::vector<uint8_t>(bytes, bytes + size);
}

bool PluginInstance::SetChunk(bool bank, const std::vector<uint8_t>& chunk) {
  // The plug-in may keep reading the buffer during the call only; hand it a private copy.
  std::vector<uint8_t> copy(chunk);
  // An empty chunk still gets one zero byte so the pointer is not null, but the size passed stays
  // 0.
  if (copy.empty()) copy.push_back(0);
  return Dispatch(effSetChunk, bank ? 0 : 1, static_cast<VstIntPtr>(chunk.size()), copy.data()) != 0;
}

// The pointer arrays hold at least one entry so data() is not null for a plug-in with no channels.
// With frames 1000 and block size 512, the plug-in sees 512 and then 488 frames. A plug-in with
// neither entry leaves the outputs untouched, yet the position still advances.
void PluginInstance::Process(float* const* inputs, float* const* outputs, int frames) {
  mFloatIn.assign(std::max(1, NumInputs()), nullptr);
  mFloatOut.assign(std::max(1, NumOutputs()), nullptr);
  for (int done = 0; done < frames;) {
    const int n = std::min(mSettings.blockSize, frames - done);
    for (int c = 0; c < NumInputs(); ++c) mFloatIn[c] = inputs[c] + done;
    for (int c = 0; c < NumOutputs(); ++c) mFloatOut[c] = outputs[c] + done;
    if (CanReplacing() && mEffect->processReplacing != nullptr) {
      mEffect->processReplacing(mEffect, mFloatIn.data(), mFloatOut.data(), n);
    } else if (mEffect->process != nullptr) {
      // Pre-2.4 plug-ins only accumulate into the outputs.
      for (int c = 0; c < NumOutputs(); ++c) std::fill(mFloatOut[c], mFloatOut[c] + n, 0.0f);
      mEffect->process(mEffect, mFloatIn.data(), mFloatOut.data(), n);
    }
    mSamplePosition += n;
    // Cleared after the first block, so only time information requested during that block carries
    // kVstTransportChanged.
    mTransportChanged = false;
    done += n;
  }
}

void PluginInstance::ProcessDouble(double* const* inputs, double* const* outputs, int frames) {
  // Checked before any block, so a refusal leaves the outputs and the sample position unchanged.
  if (!CanDoubleReplacing() || mEffect->processDoubleReplacing == nullptr) {
    throw HostError("plug-in '" + mPath + "' cannot process double precision");
  }
  mDoubleIn.assign(std::max(1, NumInputs()), nullptr);
  mDoubleOut.assign(std::max(1, NumOutputs()), nullptr);
  for (int done = 0; done < frames;) {
    const int n = std::min(mSettings.blockSize, frames - done);
    for (int c = 0; c < NumInputs(); ++c) mDoubleIn[c] = inputs[c] + done;
    for (int c = 0; c < NumOutputs(); ++c) mDoubleOut[c] = outputs[c] + done;
    mEffect->processDoubleReplacing(mEffect, mDoubleIn.data(), mDoubleOut.data(), n);
    mSamplePosition += n;
    mTransportChanged = false;
    done += n;
  }
}

// Rebuilt from the sample position on each request. At 44100 Hz, position 110250 is 2.5 s, which
// gives ppqPos 2.5 × 120 / 60 = 5 and barStartPos floor(5 / 4) × 4 = 4.
void PluginInstance::UpdateTimeInfo() {
  const double seconds = mSamplePosition / mSettings.sampleRate;
  mTimeInfo = VstTimeInfo{};
  mTimeInfo.samplePos = mSamplePosition;
  mTimeInfo.sampleRate = mSettings.sampleRate;
  mTimeInfo.nanoSeconds = seconds * 1e9;
  mTimeInfo.tempo = kHostTempo;
  mTimeInfo.ppqPos = seconds * kHostTempo / 60.0;
  mTimeInfo.timeSigNumerator = 4;
  mTimeInfo.timeSigDenominator = 4;
  mTimeInfo.barStartPos = std::floor(mTimeInfo.ppqPos / 4.0) * 4.0;
  mTimeInfo.flags = kVstTransportPlaying | kVstNanosValid | kVstPpqPosValid | kVstTempoValid | kVstBarsValid |
                    kVstTimeSigValid;
  if (mTransportChanged) mTimeInfo.flags |= kVstTransportChanged;
}

// Version, product and vendor version are answered before any instance lookup, so they work even
// with no instance. Other opcodes go to the instance from resvd1, or to loadingInstance during the
// entry point, and return 0 when there is none.
VstIntPtr VSTCALLBACK PluginInstance::HostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                                   VstIntPtr value, void* ptr, float opt) {
  PluginInstance* instance = loadingInstance;
  if (effect != nullptr && effect->resvd1 != 0) instance = reinterpret_cast<PluginInstance*>(effect->resvd1);
  switch (opcode) {
    case audioMasterVersion:
      return kHostVstVersion;
    case audioMasterGetProductString:
      if (ptr == nullptr) return 0;
      // snprintf stops at kVstNameBytes including the terminator, so the answer cannot exceed the
      // name size.
      std::snprintf(static_cast<char*>(ptr), kVstNameBytes, "%s", kHostProductName);
      return 1;
    case audioMasterGetVendorVersion:
      return kHostVendorVersion;
    default:
      break;
  }
  if (instance == nullptr) return 0;
  // Nothing may throw back into the plug-in.
  try {
    // Any exception from Answer becomes 0 here instead of unwinding through the plug-in's frames.
    return instance->Answer(opcode, index, value, ptr, opt);
  } catch (...) {
    return 0;
  }
}

// Records what the plug-in reports. Unhandled opcodes answer 0, and the time request returns the
// address of mTimeInfo, which stays valid until the next request overwrites it.
VstIntPtr PluginInstance::Answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* /*ptr*/, float opt) {
  switch (opcode) {
    case audioMasterSizeWindow:
      // Zero sizes are refused because a packed value of 0 means no request. For example, 800 by
      // 600 is stored as 800 << 16 | 600.
      if (index < 1 || index > 0xFFFF || value < 1 || value > 0xFFFF) return 0;
      mSizeRequest.store(uint32_t(index) << 16 | uint32_t(value));
      return 1;
    case audioMasterAutomate:
      mEvents.push_back({HostEvent::Automate, index, opt});
      return 0;
    case audioMasterBeginEdit:
      mEvents.push_back({HostEvent::BeginEdit, index, 0.0f});
      return 1;
    case audioMasterEndEdit:
      mEvents.push_back({HostEvent::EndEdit, index, 0.0f});
      return 1;
    case audioMasterWantMidi:
      mWantsMidi = true;
      return 1;
    case audioMasterGetTime:
      UpdateTimeInfo();
      return reinterpret_cast<VstIntPtr>(&mTimeInfo);
    default:
      return 0;
  }
}

}  // namespace vsthost
