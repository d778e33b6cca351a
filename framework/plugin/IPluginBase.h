// The host-independent heart of a plug-in instance: parameters, programs, channels and their scratch buffers,
// the attached editor, the host's identity and the instance lock.
//
// Lifecycle: a host binding (IPluginVST) constructs the base with the effect's identity; the effect's
// constructor then defines its parameters, presets and editor. The binding drives everything else through the
// virtual hooks below. Every host entry holds the instance lock; the hooks run under it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "framework/plugin/HostIdentification.h"
#include "framework/plugin/IEditorView.h"
#include "framework/plugin/IMidiEvent.h"
#include "framework/plugin/IParameter.h"
#include "framework/plugin/IPluginLock.h"
#include "framework/plugin/IStateChunk.h"

/// One legal (input count, output count) pair of the channel configuration string.
struct IChannelLayout {
  int nIn = 0;
  int nOut = 0;
};

/// One (parameter index, value) pair of a factory preset table.
struct IPresetValue {
  int paramIdx;
  double value;
};

class IPluginBase {
 public:
  static constexpr int kNameBytes = 128;
  static constexpr const char* DefaultPresetName = "Default";

  /// channelIOStr: blank-separated "in-out" pairs, e.g. "1-1 2-2". versionWord: 0xMMMMmmpp.
  IPluginBase(int nParams, const char* channelIOStr, int nPresets, const char* effectName,
              const char* productName, const char* vendorName, int versionWord, int uniqueId, int vendorId,
              int latency, bool doesMidi, bool doesChunks, bool isInstrument);
  virtual ~IPluginBase();
  IPluginBase(const IPluginBase&) = delete;
  IPluginBase& operator=(const IPluginBase&) = delete;

  // ---- Hooks for the effect (defaults take and release the lock) ----
  virtual void OnReset();
  /// A parameter changed (host automation, editor, state load). Called with the lock held.
  virtual void OnParameterChange(int paramIdx);
  /// Processes nFrames of every channel; the default copies inputs to outputs and zeroes extra outputs.
  /// Audio thread, lock held; must not allocate.
  virtual void ProcessBlock(double** inputs, double** outputs, int nFrames);
  virtual void OnEditorOpened() {}
  virtual void OnEditorClosing() {}
  virtual void OnActivate(bool active);
  /// A MIDI event from the host; the default echoes it back to the host.
  virtual void OnMidiEvent(IMidiEvent* event);
  /// Name of a MIDI note into text (64 bytes); the default names none.
  virtual bool GetMidiNoteName(int noteNumber, char* text);
  virtual bool SaveState(IStateChunk* chunk) { return SerializeParams(chunk); }
  virtual int LoadState(const IStateChunk* chunk, int startPos) { return UnserializeParams(chunk, startPos); }

  // ---- Host-facing operations every binding provides ----
  virtual void BeginParameterEdit(int paramIdx) = 0;
  /// Reports a new normalised value to the host so it can record automation.
  virtual void ReportParameterToHost(int paramIdx, double normalizedValue) = 0;
  virtual void EndParameterEdit(int paramIdx) = 0;
  virtual int GetSamplePosition() = 0;
  virtual double GetHostTempo() = 0;
  virtual void GetTimeSignature(int* numerator, int* denominator) = 0;
  /// The host's HostCode; bindings ask the host once.
  virtual int GetHostId() { return mHostCode; }
  virtual void OnEditorResize(int width, int height) = 0;
  virtual void PrepareForHost() = 0;
  /// Takes ownership of the editor, shows it every parameter's value and lets it create its surfaces.
  virtual void AttachEditor(IEditorView* editor);
  /// Resizes every scratch buffer to n samples (zeroed). Sizes below 1 are refused; sizes above
  /// kMaxBlockSize are held to it (the processing entries serve longer calls in slices).
  virtual void SetBlockSize(int n);
  /// The largest block the scratch buffers are sized for: a host's huge or garbage block size must not
  /// claim gigabytes of memory.
  static constexpr int kMaxBlockSize = 65536;
  virtual void SetLatency(int samples) { mLatency = samples; }
  virtual bool SendMidiEvent(const IMidiEvent* event) = 0;
  virtual bool SendMidiEvents(const std::vector<IMidiEvent>& events) = 0;

  // ---- Parameters ----
  int NParams() const { return static_cast<int>(mParams.size()); }
  /// The parameter at idx, or null outside 0 .. NParams() - 1.
  IParameter* GetParam(int idx) const;
  /// The editor's way to change a parameter: store, report to the host, then OnParameterChange.
  void SetParameterFromGUI(int paramIdx, double normalizedValue);
  void NotifyAllParamsChanged();
  /// Shows every parameter's plain value in the editor (no lock taken).
  void PushParamsToEditor();

  // ---- Channels ----
  bool LegalIO(int nIn, int nOut) const;
  int NInChannels() const { return static_cast<int>(mInChannels.size()); }
  int NOutChannels() const { return static_cast<int>(mOutChannels.size()); }
  void ConnectInputs(int start, int count, bool connected);
  void ConnectOutputs(int start, int count, bool connected);
  bool IsInChannelConnected(int idx) const;
  bool IsOutChannelConnected(int idx) const;

  // ---- Settings and identity ----
  double GetSampleRate() const { return mSampleRate; }
  void SetSampleRate(double sampleRate) { mSampleRate = sampleRate; }
  int GetBlockSize() const { return mBlockSize; }
  int GetLatency() const { return mLatency; }
  /// The effect's version word, or its decimal form.
  int GetEffectVersion(bool decimal) const { return decimal ? VersionDecimal(mVersion) : mVersion; }
  /// The host's version word (asks the host first if needed), or its decimal form.
  int GetHostVersion(bool decimal);
  void SetHost(const char* productText, int versionWord);
  const char* GetEffectName() const { return mEffectName; }
  const char* GetProductName() const { return mProductName; }
  const char* GetVendorName() const { return mVendorName; }
  int GetUniqueId() const { return mUniqueId; }
  int GetVendorId() const { return mVendorId; }
  bool DoesStateChunks() const { return mDoesChunks; }
  bool IsInstrument() const { return mIsInstrument; }
  /// The attached editor, or null.
  IGraphics* GetGUI() const { return mGraphics ? mGraphics->Graphics() : nullptr; }
  /// The attached editor as the plug-in and the host bindings see it, or null.
  IEditorView* GetEditorView() const { return mGraphics.get(); }
  IPluginLock& Lock() { return mLock; }

  // ---- Programs and state ----
  bool SerializeParams(IStateChunk* chunk);
  /// Reads one double per parameter from pos and returns the position after them. A state too short for
  /// every parameter is refused: nothing changes and the result is -1.
  int UnserializeParams(const IStateChunk* chunk, int pos);
  static void WriteChunkHeader(IStateChunk* chunk);
  /// Reads the header at *pos when present (advancing past it) and returns its version, else 0.
  static int ReadChunkHeader(const IStateChunk* chunk, int* pos);
  /// The first slot not initialised yet, or null.
  IProgramSlot* FindFreePresetSlot();
  /// A factory preset: the named parameters take the given values, all others their current value.
  void MakePresetFromNamedParams(const char* name, int count, const IPresetValue* values);
  void MakePresetFromNamedParams(const char* name, std::initializer_list<IPresetValue> values) {
    MakePresetFromNamedParams(name, static_cast<int>(values.size()), values.begin());
  }
  /// Initialises up to n free slots with the current values, named name or "Default".
  void FillDefaultPresets(const char* name, int n);
  void EnsureOnePreset();
  bool LoadPreset(int idx);
  /// Re-captures the current values into the current program; renames it when newName is non-empty.
  void StoreCurrentPreset(const char* newName);
  void MakeUserPresetName(char* out, int outSize) const;
  /// The program's name, or "" when idx is out of range.
  const char* GetPresetName(int idx) const;
  int NPresets() const { return static_cast<int>(mPresets.size()); }
  int GetCurrentPresetIdx() const { return mCurrentPresetIdx; }
  bool IsPresetInitialised(int idx) const;
  /// Appends the current program as preset source text to the file at path; skipped if it cannot be opened.
  void DumpPresetSource(const char* path, const char* const* paramIdentifiers);

 protected:
  struct InputChannel {
    bool connected = false;
    double** slot = nullptr;
    std::vector<double> scratch;
  };
  struct OutputChannel {
    bool connected = false;
    double** slot = nullptr;
    float* destination = nullptr;
    std::vector<double> scratch;
  };

  IPluginLock mLock;  // first member: created first, destroyed last
  std::vector<IChannelLayout> mChannelLayouts;
  char mEffectName[kNameBytes] = "";
  char mProductName[kNameBytes] = "";
  char mVendorName[kNameBytes] = "";
  int mUniqueId;
  int mVendorId;
  int mVersion;
  int mHostCode = kHostNotAsked;
  int mHostVersion = 0;
  bool mDoesChunks;
  bool mIsInstrument;
  double mSampleRate = 44100.0;
  int mBlockSize = 0;
  int mLatency;
  std::vector<std::unique_ptr<IParameter>> mParams;
  std::unique_ptr<IEditorView> mGraphics;
  std::vector<std::unique_ptr<IProgramSlot>> mPresets;
  int mCurrentPresetIdx = 0;
  std::vector<double*> mInData;
  std::vector<double*> mOutData;
  std::vector<InputChannel> mInChannels;
  std::vector<OutputChannel> mOutChannels;
};
