/*
 * Adapts the plug-in base to the VST 2 host interface. The constructor fills an AEffect descriptor
 * whose static callbacks recover the instance from its object pointer, take the instance lock and
 * forward to Dispatch, to the parameter get and set paths or to the processing paths. Dispatch
 * turns each opcode into base-class work on programs, chunks, the editor, channel connections and
 * MIDI. A latency change only sets a pending flag; SendPendingIOChanged reports it from idle
 * calls, from non-audio dispatcher calls and at the end of an edit gesture. Processing walks host
 * buffers in block-size slices, copying float samples through double scratch buffers or pointing
 * double channels straight at host memory.
 */
#include "framework/vst2/IPluginVST.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "framework/plugin/FixedText.h"
#include "framework/plugin/Trace.h"

namespace {
constexpr VstIntPtr kCanDoCockos = static_cast<VstIntPtr>(0xBEEF0000);
constexpr VstIntPtr kVendorSpecificAnswer = 0xBEEF;
constexpr VstIntPtr kIdentifyAnswer = 0x4E764566;  // 'NvEf'
constexpr int kHostProductBytes = 256;
constexpr int kMidiKeyNameBytes = 64;

// Reads back the object field that the constructor sets to the instance; a null descriptor gives
// null.
IPluginVST* InstanceOf(AEffect* effect) {
  return effect ? static_cast<IPluginVST*>(effect->object) : nullptr;
}
}  // namespace

IPluginVST::IPluginVST(audioMasterCallback hostCallback, int nParams, const char* channelIOStr, int nPresets,
                       const char* effectName, const char* productName, const char* vendorName,
                       int versionWord, int uniqueId, int vendorId, int latency, bool doesMidi,
                       bool doesChunks, bool isInstrument)
    : IPluginBase(nParams, channelIOStr, nPresets, effectName, productName, vendorName, versionWord, uniqueId,
                  vendorId, latency, doesMidi, doesChunks, isInstrument),
      mHostCallback(hostCallback),
      mDoesMidi(doesMidi) {
  QM_TRACE("IPluginVST::IPluginVST", "%s", effectName);

  // Zeroing first leaves every descriptor field not assigned below at zero.
  std::memset(&mAEffect, 0, sizeof mAEffect);
  mAEffect.magic = kEffectMagic;
  mAEffect.dispatcher = VSTDispatcher;
  mAEffect.process = VSTProcessAccumulating;
  mAEffect.setParameter = VSTSetParameter;
  mAEffect.getParameter = VSTGetParameter;
  mAEffect.numPrograms = nPresets;
  mAEffect.numParams = nParams;
  mAEffect.numInputs = NInChannels();
  mAEffect.numOutputs = NOutChannels();
  mAEffect.flags = effFlagsCanReplacing | effFlagsCanDoubleReplacing;
  if (doesChunks) mAEffect.flags |= effFlagsProgramChunks;
  if (LegalIO(1, -1)) mAEffect.flags |= effFlagsCanMono;
  if (isInstrument) mAEffect.flags |= effFlagsIsSynth;
  mAEffect.initialDelay = latency;
  mAEffect.ioRatio = 1.0f;
  // InstanceOf depends on this pointer to find the instance from each host callback.
  mAEffect.object = this;
  mAEffect.uniqueID = uniqueId;
  mAEffect.version = GetEffectVersion(true);
  mAEffect.processReplacing = VSTProcessReplacing;
  mAEffect.processDoubleReplacing = VSTProcessDoubleReplacing;

  mEditorRect = ERect{};
  mInputSpeakerArrangement = VstSpeakerArrangement{};
  mOutputSpeakerArrangement = VstSpeakerArrangement{};
  mInputSpeakerArrangement.numChannels = NInChannels();
  mOutputSpeakerArrangement.numChannels = NOutChannels();

  // Every channel starts connected, and the block size is 1024 until the host sends its own.
  ConnectInputs(0, NInChannels(), true);
  ConnectOutputs(0, NOutChannels(), true);
  SetBlockSize(1024);
}

IPluginVST::~IPluginVST() {
  mPresetChunk.Clear();
  mBankChunk.Clear();
}

// Runs under the process-wide lock. A factory that returns null or throws yields null, and a
// partly built instance is deleted. numPrograms is raised to at least 1 to match the program that
// EnsureOnePreset guarantees.
AEffect* IPluginVST::CreateInstance(audioMasterCallback hostCallback,
                                    IPluginVST* (*factory)(audioMasterCallback hostCallback)) {
  IPluginLockGuard guard(ProcessLock());
  IPluginVST* plugin = nullptr;
  try {
    plugin = factory(hostCallback);
    if (!plugin) return nullptr;
    plugin->EnsureOnePreset();
  } catch (...) {
    delete plugin;
    return nullptr;
  }
  AEffect* effect = plugin->GetAEffect();
  effect->numPrograms = std::max(effect->numPrograms, 1);
  // Set last, so latency changes made while the instance is being built never queue an IO-changed
  // message.
  plugin->mHandedToHost = true;
  return effect;
}

// ---- Host-facing operations ----

VstIntPtr IPluginVST::CallHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  // Without a host callback every request answers 0.
  return mHostCallback ? mHostCallback(&mAEffect, opcode, index, value, ptr, opt) : 0;
}

void IPluginVST::BeginParameterEdit(int paramIdx) {
  CallHost(audioMasterBeginEdit, paramIdx, 0, nullptr, 0.0f);
}

void IPluginVST::ReportParameterToHost(int paramIdx, double normalizedValue) {
  CallHost(audioMasterAutomate, paramIdx, 0, nullptr, static_cast<float>(normalizedValue));
}

void IPluginVST::EndParameterEdit(int paramIdx) {
  CallHost(audioMasterEndEdit, paramIdx, 0, nullptr, 0.0f);
  // A gesture ends on the user-interface thread: the place to announce what it changed.
  SendPendingIOChanged();
}

void IPluginVST::SendPendingIOChanged() {
  if (!mIOChangePending) return;
  // The flag is cleared before the call, so each pending change is reported once.
  mIOChangePending = false;
  CallHost(audioMasterIOChanged, 0, 0, nullptr, 0.0f);
}

const VstTimeInfo* IPluginVST::GetTimeInfo(VstIntPtr flags) {
  // The host returns the structure's address as an integer; null when it gives none.
  return reinterpret_cast<const VstTimeInfo*>(CallHost(audioMasterGetTime, 0, flags, nullptr, 0.0f));
}

int IPluginVST::GetSamplePosition() {
  const VstTimeInfo* timeInfo = GetTimeInfo(0);
  // The negated test also rejects NaN; positions at or past INT_MAX are clamped, so 3e9 gives
  // INT_MAX.
  if (!timeInfo || !(timeInfo->samplePos >= 0.0)) return 0;
  return timeInfo->samplePos >= static_cast<double>(INT_MAX) ? INT_MAX
                                                             : static_cast<int>(timeInfo->samplePos);
}

double IPluginVST::GetHostTempo() {
  const VstTimeInfo* timeInfo = GetTimeInfo(kVstTempoValid);
  // Returns 0 unless the host marks the tempo valid and it is not negative.
  if (timeInfo && (timeInfo->flags & kVstTempoValid) && timeInfo->tempo >= 0.0) return timeInfo->tempo;
  return 0.0;
}

void IPluginVST::GetTimeSignature(int* numerator, int* denominator) {
  *numerator = 0;
  *denominator = 0;
  // Both outputs stay 0 unless the signature is marked valid and neither part is negative.
  const VstTimeInfo* timeInfo = GetTimeInfo(kVstTimeSigValid);
  if (timeInfo && (timeInfo->flags & kVstTimeSigValid) && timeInfo->timeSigNumerator >= 0 &&
      timeInfo->timeSigDenominator >= 0) {
    *numerator = timeInfo->timeSigNumerator;
    *denominator = timeInfo->timeSigDenominator;
  }
}

int IPluginVST::GetHostId() {
  // The answer is cached after the first query.
  if (mHostCode != kHostNotAsked) return mHostCode;
  // One byte more than the host may write, so the terminator set below never overwrites host text.
  char product[kHostProductBytes + 1] = "";
  CallHost(audioMasterGetProductString, 0, 0, product, 0.0f);
  product[kHostProductBytes] = '\0';  // a host that fills the whole buffer still leaves us a terminated text
  int version = 0;
  // The vendor version is asked only when the host gave a product name; otherwise it stays 0.
  if (product[0]) {
    VstIntPtr decimal = CallHost(audioMasterGetVendorVersion, 0, 0, nullptr, 0.0f);
    version = VersionWordFromDecimal(static_cast<int>(decimal));
  }
  SetHost(product, version);
  return mHostCode;
}

void IPluginVST::OnEditorResize(int width, int height) {
  if (IEditorView* editor = GetEditorView()) {
    // ERect holds top, left, bottom and right, so the height goes into bottom and the width into
    // right.
    mEditorRect = ERect{0, 0, static_cast<int16_t>(editor->Height()), static_cast<int16_t>(editor->Width())};
    // An open editor changing size (a new zoom) asks the host to fit its window around it.
    if (editor->IsWindowOpen()) CallHost(audioMasterSizeWindow, width, height, nullptr, 0.0f);
  }
}

void IPluginVST::PrepareForHost() {
  // Runs once per instance, on the first effOpen.
  if (mHostPrepared) return;
  mHostPrepared = true;
  int host = GetHostId();
  if (host == kHostForte || host == kHostAudition || host == kHostOrion || host == kHostSAWStudio) {
    // These hosts only handle stereo: channels beyond the first pair are not fed.
    ConnectInputs(2, NInChannels() - 2, false);
    ConnectOutputs(2, NOutChannels() - 2, true);
  }
  // The channel counts read back from the base are published both in the descriptor and in the
  // speaker arrangements.
  mAEffect.numInputs = mInputSpeakerArrangement.numChannels = NInChannels();
  mAEffect.numOutputs = mOutputSpeakerArrangement.numChannels = NOutChannels();
}

void IPluginVST::AttachEditor(IEditorView* editor) {
  // A null editor changes nothing, so the has-editor flag is set only when a view exists.
  if (!editor) return;
  IPluginBase::AttachEditor(editor);
  mAEffect.flags |= effFlagsHasEditor;
  mEditorRect = ERect{0, 0, static_cast<int16_t>(editor->Height()), static_cast<int16_t>(editor->Width())};
}

void IPluginVST::SetLatency(int samples) {
  // Hosts may set parameters from their audio thread, so the host is told later, not from here.
  if (mHandedToHost && samples != mAEffect.initialDelay) mIOChangePending = true;
  IPluginBase::SetLatency(samples);
  mAEffect.initialDelay = samples;
}

bool IPluginVST::SendMidiEvent(const IMidiEvent* event) {
  if (!event) return false;
  // The event and its one-entry list live on the stack, and the send counts as done only when the
  // host answers 1.
  VstMidiEvent midi{};
  midi.type = kVstMidiType;
  midi.byteSize = sizeof(VstMidiEvent);
  midi.deltaFrames = event->offset;
  midi.midiData[0] = static_cast<char>(event->status);
  midi.midiData[1] = static_cast<char>(event->data1);
  midi.midiData[2] = static_cast<char>(event->data2);
  VstEvents events{};
  events.numEvents = 1;
  events.events[0] = reinterpret_cast<VstEvent*>(&midi);
  return CallHost(audioMasterProcessEvents, 0, 0, &events, 0.0f) == 1;
}

bool IPluginVST::SendMidiEvents(const std::vector<IMidiEvent>& events) {
  bool allSent = true;
  // SendMidiEvent is evaluated before the running result, so every event is still sent after a
  // failure.
  for (const IMidiEvent& event : events) allSent = SendMidiEvent(&event) && allSent;
  return allSent;
}

// ---- Dispatcher ----

VstIntPtr VSTCALLBACK IPluginVST::VSTDispatcher(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                                VstIntPtr value, void* ptr, float opt) {
  IPluginVST* plugin = InstanceOf(effect);
  if (!plugin) return 0;
  if (opcode == effClose) {
    // The descriptor lives inside the instance: take and release the lock, then destroy. An editor window
    // still open is closed first, under the lock: its event thread must be gone before the instance starts
    // to come apart.
    plugin->mLock.Lock();
    QM_TRACE("IPluginVST::VSTDispatcher", "%d(%s):%d:%d", opcode, OpcodeName(opcode), index, (int)value);
    if (IEditorView* editor = plugin->GetEditorView()) editor->CloseWindow();
    plugin->mLock.Unlock();
    delete plugin;
    return 0;
  }
  // Every other opcode runs with the lock held for its whole call; the guard releases it even when
  // an exception is caught.
  IPluginLockGuard guard(plugin->mLock);
  // Hosts call these from their audio thread: they never carry the latency announcement.
  const bool audioSide = opcode == effProcessEvents || opcode == effStartProcess || opcode == effStopProcess;
  try {
    // Idle calls only flush a pending IO change and are not traced.
    if (opcode == effEditIdle || opcode == effIdle) {
      plugin->SendPendingIOChanged();
      return 0;
    }
    QM_TRACE("IPluginVST::VSTDispatcher", "%d(%s):%d:%d", opcode, OpcodeName(opcode), index, (int)value);
    const VstIntPtr result = plugin->Dispatch(opcode, index, value, ptr, opt);
    // Checked after Dispatch, so a latency change caused by this very opcode, such as a program or
    // chunk load, is reported in the same call.
    if (!audioSide) plugin->SendPendingIOChanged();
    return result;
  } catch (...) {
    return 0;  // nothing is thrown to the host
  }
}

VstIntPtr IPluginVST::Dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  char* text = static_cast<char*>(ptr);
  switch (opcode) {
    case effOpen:
      PrepareForHost();
      NotifyAllParamsChanged();
      return 0;
    case effSetProgram:
      // Without state chunks, edits are kept by writing them into the outgoing program before the
      // switch. A value outside the int range is ignored, and LoadPreset itself rejects any index
      // outside the programs.
      if (!DoesStateChunks()) StoreCurrentPreset(nullptr);
      if (value >= INT_MIN && value <= INT_MAX) LoadPreset(static_cast<int>(value));
      return 0;
    case effGetProgram:
      return GetCurrentPresetIdx();
    case effSetProgramName:
      if (text) {
        char name[IProgramSlot::kNameBytes];
        // The text is copied into a buffer of program-name size, and StoreCurrentPreset renames
        // the current program while also saving the current values into it.
        CopyFixedText(name, text);
        StoreCurrentPreset(name);
      }
      return 0;
    case effGetProgramName:
      // The host buffer is limited to kVstProgramNameBytes.
      if (text) CopyFixedText(text, kVstProgramNameBytes, GetPresetName(GetCurrentPresetIdx()));
      return 0;
    case effGetParamLabel:
      if (text && GetParam(index)) CopyFixedText(text, kVstParamTextBytes, GetParam(index)->GetLabel());
      return 0;
    case effGetParamDisplay:
      if (text && GetParam(index)) {
        char display[IParameter::kTextBytes];
        GetParam(index)->FormatForHost(display);
        CopyFixedText(text, kVstParamTextBytes, display);
      }
      return 0;
    case effGetParamName:
      if (text && GetParam(index)) CopyFixedText(text, kVstParamTextBytes, GetParam(index)->GetName());
      return 0;
    case effSetSampleRate:
      SetSampleRate(static_cast<double>(opt));
      OnReset();
      return 0;
    case effSetBlockSize:
      SetBlockSize(value > INT_MAX ? INT_MAX : static_cast<int>(value));
      OnReset();
      return 0;
    case effSetBlockSizeAndSampleRate:
      // The older form of the two requests above, in one call: block size in value, rate in opt.
      SetBlockSize(value > INT_MAX ? INT_MAX : static_cast<int>(value));
      SetSampleRate(static_cast<double>(opt));
      OnReset();
      return 0;
    case effMainsChanged:
      OnActivate(value != 0);
      // Activation and deactivation are both passed on, but the effect is reset only on
      // deactivation.
      if (value == 0) OnReset();
      return 0;
    case effEditGetRect:
      if (ptr && GetEditorView()) {
        *static_cast<ERect**>(ptr) = &mEditorRect;
        return 1;
      }
      return 0;
    case effEditOpen:
      if (GetEditorView() && GetEditorView()->OpenWindow(ptr)) {
        // OnEditorOpened runs only when the window really opened.
        OnEditorOpened();
        return 1;
      }
      return 0;
    case effEditClose:
      if (GetEditorView()) {
        OnEditorClosing();
        GetEditorView()->CloseWindow();
        return 1;
      }
      return 0;
    case effIdentify:
      return kIdentifyAnswer;
    case effGetChunk:
      return ptr ? GetChunk(index, static_cast<void**>(ptr)) : 0;
    case effSetChunk:
      return ptr ? SetChunk(index, value, ptr) : 0;
    case effProcessEvents:
      if (!ptr) return 0;
      ProcessEvents(static_cast<const VstEvents*>(ptr));
      return 1;
    case effCanBeAutomated:
      return 1;
    case effGetProgramNameIndexed:
      if (!text) return 0;
      CopyFixedText(text, kVstProgramNameBytes, GetPresetName(index));
      // An index with no program gives an empty name and so answers 0.
      return text[0] ? 1 : 0;
    case effGetInputProperties:
    case effGetOutputProperties: {
      bool input = opcode == effGetInputProperties;
      int nChannels = input ? NInChannels() : NOutChannels();
      if (!ptr || index < 0 || index >= nChannels) return 0;
      auto* properties = static_cast<VstPinProperties*>(ptr);
      // Even-indexed channels are marked stereo, so channels are announced in pairs starting at 0;
      // labels count from one, so index 0 reads "Input 1".
      properties->flags = (index % 2 == 0) ? (kVstPinIsActive | kVstPinIsStereo) : kVstPinIsActive;
      std::snprintf(properties->label, sizeof properties->label, input ? "Input %d" : "Output %d", index + 1);
      return 1;
    }
    case effGetPlugCategory:
      return kPlugCategEffect;
    case effSetSpeakerArrangement:
      // A channel count outside 0 .. our channels connects none or all of them.
      if (value) {
        // value carries the input arrangement and ptr the output one. With 6 inputs and a request
        // for 2, channels 0 and 1 are connected and 2 to 5 are not.
        int n =
            std::clamp(reinterpret_cast<const VstSpeakerArrangement*>(value)->numChannels, 0, NInChannels());
        ConnectInputs(0, n, true);
        ConnectInputs(n, NInChannels() - n, false);
      }
      if (ptr) {
        int n = std::clamp(static_cast<const VstSpeakerArrangement*>(ptr)->numChannels, 0, NOutChannels());
        ConnectOutputs(0, n, true);
        ConnectOutputs(n, NOutChannels() - n, false);
      }
      return 1;
    case effGetEffectName:
      if (!text) return 0;
      CopyFixedText(text, kVstNameBytes, GetEffectName());
      return 1;
    case effGetVendorString:
      if (!text) return 0;
      CopyFixedText(text, kVstNameBytes, GetVendorName());
      return 1;
    case effGetProductString:
      if (!text) return 0;
      CopyFixedText(text, kVstNameBytes, GetProductName());
      return 1;
    case effVendorSpecific:
      // Cockos extension: the display text of any normalised value of a parameter.
      if (index != effGetParamDisplay || !text) return 0;
      if (value >= 0 && value < NParams()) {
        char display[IParameter::kTextBytes];
        GetParam(static_cast<int>(value))->FormatForHost(static_cast<double>(opt), true, display);
        CopyFixedText(text, kVstParamTextBytes, display);
      }
      return kVendorSpecificAnswer;
    case effCanDo:
      return text ? CanDo(text) : 0;
    case effGetVstVersion:
      return 2400;
    case effGetMidiKeyName:
      if (ptr) {
        auto* keyName = static_cast<MidiKeyName*>(ptr);
        keyName->keyName[0] = '\0';
        // One spare byte for the terminator. keyName is emptied first, so an unnamed key returns
        // an empty name with the answer 0.
        char name[kMidiKeyNameBytes + 1] = "";
        bool named = GetMidiNoteName(keyName->thisKeyNumber, name);
        CopyFixedText(keyName->keyName, name);
        return named ? 1 : 0;
      }
      return 0;
    case effGetSpeakerArrangement:
      // value and ptr each receive the address of a member arrangement, not a copy.
      if (value) *reinterpret_cast<VstSpeakerArrangement**>(value) = &mInputSpeakerArrangement;
      if (ptr) *static_cast<VstSpeakerArrangement**>(ptr) = &mOutputSpeakerArrangement;
      return 1;
    default:
      return 0;
  }
}

// The time-info query always answers 1, and the four MIDI queries answer 1 only when the plug-in
// does MIDI. Both extension queries answer kCanDoCockos, and anything else answers 0.
VstIntPtr IPluginVST::CanDo(const char* text) {
  QM_TRACE("IPluginVST::VSTDispatcher", "VSTCanDo(%s)", text);
  if (!std::strcmp(text, "receiveVstTimeInfo")) return 1;
  if (mDoesMidi) {
    for (const char* midiCanDo :
         {"sendVstEvents", "sendVstMidiEvent", "receiveVstEvents", "receiveVstMidiEvent"}) {
      if (!std::strcmp(text, midiCanDo)) return 1;
    }
  }
  if (!std::strcmp(text, "hasCockosExtensions") || !std::strcmp(text, "hasCockosViewAsConfig"))
    return kCanDoCockos;
  return 0;
}

// Index 0 means a bank and anything else a single program, each kept in its own buffer. The header
// is written first, and a bank also saves the current sound into its program. The host receives a
// pointer into the member buffer, so the data stays valid only until that buffer is next written.
// A failed save or an empty buffer answers 0.
VstIntPtr IPluginVST::GetChunk(VstInt32 index, void** data) {
  IStateChunk& chunk = index == 0 ? mBankChunk : mPresetChunk;
  WriteChunkHeader(&chunk);
  if (index == 0) StoreCurrentPreset(nullptr);
  if (SaveState(&chunk) && chunk.Size() > 0) {
    *data = chunk.Data();
    return chunk.Size();
  }
  return 0;
}

VstIntPtr IPluginVST::SetChunk(VstInt32 index, VstIntPtr size, const void* data) {
  // A negative or absurd size is a host error: change nothing.
  if (size < 0 || size > INT_MAX) return 0;
  IStateChunk& chunk = index == 0 ? mBankChunk : mPresetChunk;
  chunk.Resize(static_cast<int>(size));
  // With size 0 nothing is copied, so data is not read.
  if (size) std::memcpy(chunk.Data(), data, static_cast<size_t>(size));
  int pos = 0;
  // A chunk without the magic gives version 0 and keeps pos at 0, so the state is read from the
  // start of the buffer.
  int version = ReadChunkHeader(&chunk, &pos);
  pos = LoadState(&chunk, pos);
  if (pos < 0) return 0;  // refused: neither the sound nor the current program changes
  // Only a bank at the current version or later leaves the current program untouched. A program
  // chunk, or an older bank, writes the loaded sound into the current program.
  if (!(index == 0 && version >= ChunkVersion)) StoreCurrentPreset(nullptr);
  PushParamsToEditor();
  return 1;
}

void IPluginVST::ProcessEvents(const VstEvents* events) {
  // The host allocates the list with as many pointers as it holds events; the declared array of two is only
  // the header's placeholder, so the pointers are read from the first one on.
  VstEvent* const* list = &events->events[0];
  for (int i = 0; i < events->numEvents; ++i) {
    VstEvent* event = list[i];
    // Null entries in the host list are skipped.
    if (!event) continue;
    if (event->type == kVstMidiType) {
      const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
      IMidiEvent message;
      message.offset = midi->deltaFrames;
      // The bytes are cast to unsigned, so status values from 128 to 255 do not turn negative.
      message.status = static_cast<uint8_t>(midi->midiData[0]);
      message.data1 = static_cast<uint8_t>(midi->midiData[1]);
      message.data2 = static_cast<uint8_t>(midi->midiData[2]);
      OnMidiEvent(&message);
    } else {
      // Any event that is not MIDI is handed back to the host, one at a time.
      VstEvents single{};
      single.numEvents = 1;
      single.events[0] = event;
      CallHost(audioMasterProcessEvents, 0, 0, &single, 0.0f);
    }
  }
}

// ---- Parameters ----

float VSTCALLBACK IPluginVST::VSTGetParameter(AEffect* effect, VstInt32 index) {
  QM_TRACE("IPluginVST::VSTGetParameter", "%d", index);
  IPluginVST* plugin = InstanceOf(effect);
  if (!plugin) return 0.0f;
  IPluginLockGuard guard(plugin->mLock);
  IParameter* param = plugin->GetParam(index);
  // When GetParam gives no parameter for the index, the answer is 0.
  return param ? static_cast<float>(param->GetNormalized()) : 0.0f;
}

void VSTCALLBACK IPluginVST::VSTSetParameter(AEffect* effect, VstInt32 index, float value) {
  QM_TRACE("IPluginVST::VSTSetParameter", "%d:%f", index, value);
  IPluginVST* plugin = InstanceOf(effect);
  if (!plugin) return;
  IPluginLockGuard guard(plugin->mLock);
  IParameter* param = plugin->GetParam(index);
  if (!param) return;
  try {
    // The editor is shown the new value first, then the parameter is set and the effect notified.
    // Exceptions from any of these are caught here so none reaches the host.
    if (IEditorView* editor = plugin->GetEditorView()) editor->ShowParameterValue(index, value, true);
    param->SetFromNormalized(value);
    plugin->OnParameterChange(index);
  } catch (...) {
  }
}

// ---- Processing ----
// Some hosts send more frames than the block size they announced; the scratch buffers hold one block, so
// such calls are processed in slices of the block size.

template <bool accumulate>
void IPluginVST::ProcessFloat(float** inputs, float** outputs, int nFrames) {
  // With a block size of 512 and 1200 frames, the slices are 512, 512 and 176 frames long.
  const int blockSize = GetBlockSize();
  for (int offset = 0; offset < nFrames; offset += blockSize) {
    const int n = std::min(blockSize, nFrames - offset);
    int hostIn = 0;
    for (InputChannel& channel : mInChannels) {
      *channel.slot = channel.scratch.data();
      if (!channel.connected) continue;
      const float* source = inputs[hostIn++] + offset;
      for (int i = 0; i < n; ++i) channel.scratch[i] = source[i];
    }
    int hostOut = 0;
    for (OutputChannel& channel : mOutChannels) {
      *channel.slot = channel.scratch.data();
      channel.destination = channel.connected ? outputs[hostOut++] + offset : nullptr;
    }
    ProcessBlock(mInData.data(), mOutData.data(), n);
    for (OutputChannel& channel : mOutChannels) {
      if (!channel.connected) continue;
      float* destination = channel.destination;
      const double* source = channel.scratch.data();
      for (int i = 0; i < n; ++i) {
        if (accumulate) {
          // Accumulating mode adds to what the host already has in its output buffer instead of
          // replacing it.
          destination[i] = static_cast<float>(source[i]) + destination[i];
        } else {
          destination[i] = static_cast<float>(source[i]);
        }
      }
    }
  }
}

// Doubles need no conversion: connected channels point straight into the host buffers at the slice
// offset, and disconnected ones use scratch.
void IPluginVST::ProcessDouble(double** inputs, double** outputs, int nFrames) {
  const int blockSize = GetBlockSize();
  for (int offset = 0; offset < nFrames; offset += blockSize) {
    const int n = std::min(blockSize, nFrames - offset);
    int hostIn = 0;
    for (InputChannel& channel : mInChannels) {
      *channel.slot = channel.connected ? inputs[hostIn++] + offset : channel.scratch.data();
    }
    int hostOut = 0;
    for (OutputChannel& channel : mOutChannels) {
      *channel.slot = channel.connected ? outputs[hostOut++] + offset : channel.scratch.data();
    }
    ProcessBlock(mInData.data(), mOutData.data(), n);
  }
}

namespace {
// Hosts may pass null buffer arrays when a side has no channels; refuse only what we would dereference.
template <typename Sample>
bool BuffersUsable(IPluginBase& plugin, Sample** inputs, Sample** outputs, VstInt32 nFrames) {
  // A block size below 1 would never advance the slice loops in the processing paths, so such a
  // call is refused.
  if (nFrames <= 0 || plugin.GetBlockSize() < 1) return false;
  bool anyIn = false, anyOut = false;
  for (int i = 0; i < plugin.NInChannels(); ++i) anyIn = anyIn || plugin.IsInChannelConnected(i);
  for (int i = 0; i < plugin.NOutChannels(); ++i) anyOut = anyOut || plugin.IsOutChannelConnected(i);
  // A null array is refused only when that side has a connected channel.
  return (!anyIn || inputs) && (!anyOut || outputs);
}
}  // namespace

template <typename Sample, typename Process>
void IPluginVST::EnterProcess(AEffect* effect, Sample** inputs, Sample** outputs, VstInt32 nFrames,
                              Process process) {
  IPluginVST* plugin = InstanceOf(effect);
  if (!plugin) return;
  IPluginLockGuard guard(plugin->mLock);
  // When the plug-in does MIDI, the host is asked for MIDI on every processing call.
  if (plugin->mDoesMidi) plugin->CallHost(audioMasterWantMidi, 0, 0, nullptr, 0.0f);
  if (BuffersUsable(*plugin, inputs, outputs, nFrames)) (plugin->*process)(inputs, outputs, nFrames);
}

void VSTCALLBACK IPluginVST::VSTProcessAccumulating(AEffect* effect, float** inputs, float** outputs,
                                                    VstInt32 nFrames) {
  // The three entry points differ only in the member that EnterProcess calls: float accumulating,
  // float replacing or double replacing.
  EnterProcess(effect, inputs, outputs, nFrames, &IPluginVST::ProcessFloat<true>);
}

void VSTCALLBACK IPluginVST::VSTProcessReplacing(AEffect* effect, float** inputs, float** outputs,
                                                 VstInt32 nFrames) {
  EnterProcess(effect, inputs, outputs, nFrames, &IPluginVST::ProcessFloat<false>);
}

void VSTCALLBACK IPluginVST::VSTProcessDoubleReplacing(AEffect* effect, double** inputs, double** outputs,
                                                       VstInt32 nFrames) {
  EnterProcess(effect, inputs, outputs, nFrames, &IPluginVST::ProcessDouble);
}
