// One VST 2 effect instance driven through the binary interface, as a DAW drives it: the entry point,
// the start-up sequence, the dispatcher, the parameter and processing entries, and the host callback.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/vst2/VstAbi.h"
#include "tools/vsthost/PluginLibrary.h"

namespace vsthost {

/// audioMasterVersion answer: the VST 2.4 interface.
constexpr VstInt32 kHostVstVersion = 2400;
/// audioMasterGetProductString answer.
constexpr const char* kHostProductName = "vsthost";
/// audioMasterGetVendorVersion answer (1.0.0).
constexpr VstInt32 kHostVendorVersion = 1000;
/// Tempo and metre reported in the time information.
constexpr double kHostTempo = 120.0;

/// How the host runs the instance.
struct HostSettings {
  double sampleRate = 44100.0;
  int blockSize = 512;
  bool doublePrecision = false;  // announce 64-bit processing before resuming
};

/// Something the plug-in told the host through the callback.
struct HostEvent {
  enum Kind { Automate, BeginEdit, EndEdit };
  Kind kind;
  int index;
  float value;  // Automate only
};

/// A loaded and started effect instance. Not thread-safe: the command-line host drives it from one thread.
class PluginInstance {
 public:
  /// Loads the library, calls its entry point and starts the instance (effOpen, sample rate, block size,
  /// effMainsChanged 1). Throws HostError naming the path for a missing or unreadable file, a library that
  /// cannot be loaded or exports no entry point, an entry point returning null, or a bad magic number.
  static std::unique_ptr<PluginInstance> Load(const std::string& path, const HostSettings& settings = {});

  /// Stops the instance (effMainsChanged 0, effClose), then unloads the library.
  ~PluginInstance();

  PluginInstance(const PluginInstance&) = delete;
  PluginInstance& operator=(const PluginInstance&) = delete;

  AEffect* Effect() const { return mEffect; }
  const std::string& Path() const { return mPath; }
  const HostSettings& Settings() const { return mSettings; }

  VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                     float opt = 0.0f);

  // Identity and capabilities.
  std::string EffectName();
  std::string VendorName();
  std::string ProductName();
  int VendorVersion();
  int VstVersion();
  int Category();
  int UniqueId() const { return mEffect->uniqueID; }
  int Version() const { return mEffect->version; }
  int Flags() const { return mEffect->flags; }
  int NumInputs() const { return mEffect->numInputs; }
  int NumOutputs() const { return mEffect->numOutputs; }
  int NumParams() const { return mEffect->numParams; }
  int NumPrograms() const { return mEffect->numPrograms; }
  int Latency() const { return mEffect->initialDelay; }
  bool HasChunks() const { return (mEffect->flags & effFlagsProgramChunks) != 0; }
  bool CanDoubleReplacing() const { return (mEffect->flags & effFlagsCanDoubleReplacing) != 0; }
  bool CanReplacing() const { return (mEffect->flags & effFlagsCanReplacing) != 0; }

  // Parameters (normalised 0..1).
  std::string ParamName(int index);
  std::string ParamLabel(int index);
  std::string ParamDisplay(int index);
  float GetParam(int index);
  void SetParam(int index, float value);

  // Programs.
  int Program();
  void SetProgram(int index);
  std::string ProgramName();
  void SetProgramName(const std::string& name);
  /// Every program's name; uses effGetProgramNameIndexed, or switches programs (and back) for plug-ins
  /// that do not answer it.
  std::vector<std::string> ProgramNames();

  /// The state chunk (effGetChunk): bank = the whole instance, else the current program. Empty when the
  /// plug-in gives none.
  std::vector<uint8_t> GetChunk(bool bank);
  /// Hands a chunk to the plug-in (effSetChunk); true when it accepted it.
  bool SetChunk(bool bank, const std::vector<uint8_t>& chunk);

  /// Runs one span of audio through processReplacing (or the accumulating entry for plug-ins without it).
  /// Spans longer than the block size are cut into blocks. Advances the transport position.
  void Process(float* const* inputs, float* const* outputs, int frames);
  /// The same through processDoubleReplacing.
  void ProcessDouble(double* const* inputs, double* const* outputs, int frames);

  /// Transport position in samples of the next block.
  double SamplePosition() const { return mSamplePosition; }
  /// What the plug-in reported through the callback (automation, edit brackets), in order.
  const std::vector<HostEvent>& Events() const { return mEvents; }
  /// The editor size the plug-in last asked for (audioMasterSizeWindow, from any thread) and not yet taken;
  /// false when there is none.
  bool TakeSizeRequest(int& width, int& height) {
    const uint32_t packed = mSizeRequest.exchange(0);
    if (packed == 0) return false;
    width = int(packed >> 16);
    height = int(packed & 0xFFFFu);
    return true;
  }
  /// True once the plug-in asked for MIDI (audioMasterWantMidi).
  bool WantsMidi() const { return mWantsMidi; }

 private:
  PluginInstance(std::unique_ptr<PluginLibrary> library, const std::string& path,
                 const HostSettings& settings);

  static VstIntPtr VSTCALLBACK HostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                            void* ptr, float opt);
  VstIntPtr Answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);
  std::string DispatchText(VstInt32 opcode, VstInt32 index);
  void UpdateTimeInfo();

  std::unique_ptr<PluginLibrary> mLibrary;  // first member: unloaded last
  std::string mPath;
  HostSettings mSettings;
  AEffect* mEffect = nullptr;
  bool mStarted = false;
  double mSamplePosition = 0.0;
  bool mTransportChanged = true;
  VstTimeInfo mTimeInfo{};
  std::vector<HostEvent> mEvents;
  std::atomic<uint32_t> mSizeRequest{0};  // width << 16 | height
  bool mWantsMidi = false;
  std::vector<float*> mFloatIn, mFloatOut;
  std::vector<double*> mDoubleIn, mDoubleOut;
};

/// The four characters of a VST 2 unique identifier ('abcd'), with unprintable bytes as '?'.
std::string FourCharacters(int32_t id);

}  // namespace vsthost
