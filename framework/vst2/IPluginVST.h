// The VST 2 binding: the effect descriptor handed to the host, the dispatcher, the parameter and processing
// entries, and the base's host-facing operations implemented through the host callback.
#pragma once

#include "framework/plugin/IPluginBase.h"
#include "framework/vst2/VstAbi.h"

class IPluginVST : public IPluginBase {
 public:
  /// hostCallback: the host's audioMasterCallback; the remaining arguments describe the effect (see
  /// IPluginBase). Fills the descriptor, connects every channel and sets a block size of 1024.
  IPluginVST(audioMasterCallback hostCallback, int nParams, const char* channelIOStr, int nPresets,
             const char* effectName, const char* productName, const char* vendorName, int versionWord,
             int uniqueId, int vendorId, int latency, bool doesMidi, bool doesChunks, bool isInstrument);
  ~IPluginVST() override;

  /// The descriptor returned to the host by the entry point.
  AEffect* GetAEffect() { return &mAEffect; }

  void BeginParameterEdit(int paramIdx) override;
  void ReportParameterToHost(int paramIdx, double normalizedValue) override;
  int GetSamplePosition() override;
  double GetHostTempo() override;
  void GetTimeSignature(int* numerator, int* denominator) override;
  int GetHostId() override;
  void OnEditorResize(int width, int height) override;
  void PrepareForHost() override;
  void AttachEditor(IEditorView* editor) override;
  /// Stores the latency in the descriptor (initialDelay). A change after the host has the descriptor is
  /// announced with audioMasterIOChanged from the next call that comes from the host's user-interface side
  /// (a dispatcher call or the end of an editor gesture), never from the audio path.
  void SetLatency(int samples) override;
  void EndParameterEdit(int paramIdx) override;
  bool SendMidiEvent(const IMidiEvent* event) override;
  bool SendMidiEvents(const std::vector<IMidiEvent>& events) override;

  /// Creates an instance for the entry point: serialised by the process-wide lock, at least one program,
  /// null when construction fails. Nothing is thrown to the host.
  static AEffect* CreateInstance(audioMasterCallback hostCallback,
                                 IPluginVST* (*factory)(audioMasterCallback hostCallback));

 private:
  static VstIntPtr VSTCALLBACK VSTDispatcher(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                             VstIntPtr value, void* ptr, float opt);
  static float VSTCALLBACK VSTGetParameter(AEffect* effect, VstInt32 index);
  static void VSTCALLBACK VSTSetParameter(AEffect* effect, VstInt32 index, float value);
  static void VSTCALLBACK VSTProcessAccumulating(AEffect* effect, float** inputs, float** outputs,
                                                 VstInt32 nFrames);
  static void VSTCALLBACK VSTProcessReplacing(AEffect* effect, float** inputs, float** outputs,
                                              VstInt32 nFrames);
  static void VSTCALLBACK VSTProcessDoubleReplacing(AEffect* effect, double** inputs, double** outputs,
                                                    VstInt32 nFrames);

  VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);
  VstIntPtr CanDo(const char* text);
  VstIntPtr GetChunk(VstInt32 index, void** data);
  VstIntPtr SetChunk(VstInt32 index, VstIntPtr size, const void* data);
  void ProcessEvents(const VstEvents* events);
  VstIntPtr CallHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);
  /// Tells the host about a latency change made since the last call (the user-interface side only).
  void SendPendingIOChanged();
  const VstTimeInfo* GetTimeInfo(VstIntPtr flags);
  template <bool accumulate>
  void ProcessFloat(float** inputs, float** outputs, int nFrames);
  void ProcessDouble(double** inputs, double** outputs, int nFrames);
  /// The common frame of the processing entries: lock, MIDI request, buffer checks, then process.
  template <typename Sample, typename Process>
  static void EnterProcess(AEffect* effect, Sample** inputs, Sample** outputs, VstInt32 nFrames,
                           Process process);

  ERect mEditorRect{};
  audioMasterCallback mHostCallback;
  VstSpeakerArrangement mInputSpeakerArrangement{};
  VstSpeakerArrangement mOutputSpeakerArrangement{};
  bool mHostPrepared = false;
  bool mHandedToHost = false;     // the entry point has returned the descriptor
  bool mIOChangePending = false;  // the latency changed since the host was last told
  bool mDoesMidi;
  IStateChunk mPresetChunk;
  IStateChunk mBankChunk;
  AEffect mAEffect{};
};
