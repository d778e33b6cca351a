// Our own description of the VST 2.4 binary interface: the structures, opcodes and flags a host and a
// plug-in exchange, with their published numeric values. Only the binding (framework/vst2) and command-line
// hosts include this header.
#pragma once

#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
// All six function-pointer types and the entry point carry this convention so that host and
// plug-in agree on argument passing. It expands to __cdecl only on 32-bit Windows, and to nothing
// on other targets, where the default convention is already the shared one.
#define VSTCALLBACK __cdecl
#else
#define VSTCALLBACK
#endif

// Declared ahead because every callback type below takes an AEffect* before the structure itself
// is defined.
struct AEffect;

using VstInt32 = int32_t;
using VstIntPtr = intptr_t;

using audioMasterCallback = VstIntPtr(VSTCALLBACK*)(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                                    VstIntPtr value, void* ptr, float opt);
using AEffectDispatcherProc = VstIntPtr(VSTCALLBACK*)(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                                      VstIntPtr value, void* ptr, float opt);
using AEffectProcessProc = void(VSTCALLBACK*)(AEffect* effect, float** inputs, float** outputs,
                                              VstInt32 sampleFrames);
using AEffectProcessDoubleProc = void(VSTCALLBACK*)(AEffect* effect, double** inputs, double** outputs,
                                                    VstInt32 sampleFrames);
using AEffectSetParameterProc = void(VSTCALLBACK*)(AEffect* effect, VstInt32 index, float parameter);
using AEffectGetParameterProc = float(VSTCALLBACK*)(AEffect* effect, VstInt32 index);

constexpr VstInt32 kEffectMagic = 0x56737450;  // 'VstP'

/// The effect descriptor a plug-in's entry point returns; the host drives the instance through it.
struct AEffect {
  // The field a descriptor's magic value goes in; kEffectMagic is the value.
  VstInt32 magic;
  AEffectDispatcherProc dispatcher;
  AEffectProcessProc process;  // accumulating (deprecated in 2.4, still called by old hosts)
  AEffectSetParameterProc setParameter;
  AEffectGetParameterProc getParameter;
  VstInt32 numPrograms;
  VstInt32 numParams;
  VstInt32 numInputs;
  VstInt32 numOutputs;
  VstInt32 flags;
  VstIntPtr resvd1;
  VstIntPtr resvd2;
  VstInt32 initialDelay;
  VstInt32 realQualities;
  VstInt32 offQualities;
  float ioRatio;
  // object and user are untyped slots in the descriptor. A static callback can use one to get back
  // from the AEffect* it receives to its C++ instance.
  void* object;
  void* user;
  VstInt32 uniqueID;
  VstInt32 version;
  AEffectProcessProc processReplacing;
  AEffectProcessDoubleProc processDoubleReplacing;
  // Reserved padding that keeps the structure at the size hosts allocate and read.
  char future[56];
};

#if defined(_WIN32) && !defined(_WIN64)
// On 32-bit every pointer and VstIntPtr is 4 bytes, so the size is 4 + 16 (four procs) + 20 (five
// counts and flags) + 8 + 12 + 4 + 8 + 8 + 8 + 56 = 144. The 64-bit layout is larger and is not
// checked here.
static_assert(sizeof(AEffect) == 144, "AEffect must keep the 32-bit layout hosts expect");
#endif

/// AEffect::flags
enum VstAEffectFlags : VstInt32 {
  // These are bit masks OR-ed together into AEffect::flags. For example, an editor, replacing
  // processing and a synth give 1 | 16 | 256 = 273.
  effFlagsHasEditor = 1,
  effFlagsCanMono = 8,
  effFlagsCanReplacing = 16,
  effFlagsProgramChunks = 32,
  effFlagsIsSynth = 256,
  effFlagsNoSoundInStop = 512,
  effFlagsCanDoubleReplacing = 4096,
};

/// Opcodes a host sends to the plug-in's dispatcher.
enum VstEffectOpcodes : VstInt32 {
  effOpen = 0,
  effClose = 1,
  effSetProgram = 2,
  effGetProgram = 3,
  effSetProgramName = 4,
  effGetProgramName = 5,
  effGetParamLabel = 6,
  effGetParamDisplay = 7,
  effGetParamName = 8,
  effGetVu = 9,
  // The new rate arrives in opt as a float, not in value.
  effSetSampleRate = 10,
  effSetBlockSize = 11,
  effMainsChanged = 12,
  effEditGetRect = 13,
  effEditOpen = 14,
  effEditClose = 15,
  effEditDraw = 16,
  effEditMouse = 17,
  effEditKey = 18,
  effEditIdle = 19,
  effEditTop = 20,
  effEditSleep = 21,
  effIdentify = 22,
  // ptr points to a void* that the plug-in sets to its data, and the return value is the byte
  // count. A result of zero or less means the host gets no data.
  effGetChunk = 23,
  // value is the byte count of the data at ptr. It can be zero or negative, so it must be checked
  // before it is used as a size.
  effSetChunk = 24,
  effProcessEvents = 25,
  effCanBeAutomated = 26,
  effString2Parameter = 27,
  effGetNumProgramCategories = 28,
  effGetProgramNameIndexed = 29,
  effCopyProgram = 30,
  effConnectInput = 31,
  effConnectOutput = 32,
  effGetInputProperties = 33,
  effGetOutputProperties = 34,
  effGetPlugCategory = 35,
  effGetCurrentPosition = 36,
  effGetDestinationBuffer = 37,
  effOfflineNotify = 38,
  effOfflinePrepare = 39,
  effOfflineRun = 40,
  effProcessVarIo = 41,
  // The input arrangement pointer travels cast into value, and the output arrangement travels in
  // ptr. Either one may be null.
  effSetSpeakerArrangement = 42,
  effSetBlockSizeAndSampleRate = 43,
  effSetBypass = 44,
  effGetEffectName = 45,
  effGetErrorText = 46,
  effGetVendorString = 47,
  effGetProductString = 48,
  effGetVendorVersion = 49,
  effVendorSpecific = 50,
  effCanDo = 51,
  effGetTailSize = 52,
  effIdle = 53,
  effGetIcon = 54,
  effSetViewPosition = 55,
  effGetParameterProperties = 56,
  effKeysRequired = 57,
  effGetVstVersion = 58,
  effEditKeyDown = 59,
  effEditKeyUp = 60,
  effSetEditKnobMode = 61,
  effGetMidiProgramName = 62,
  effGetCurrentMidiProgram = 63,
  effGetMidiProgramCategory = 64,
  effHasMidiProgramsChanged = 65,
  effGetMidiKeyName = 66,
  effBeginSetProgram = 67,
  effEndSetProgram = 68,
  // Reverses effSetSpeakerArrangement: value holds the address of an input pointer and ptr the
  // address of an output pointer, both for the plug-in to fill.
  effGetSpeakerArrangement = 69,
  effShellGetNextPlugin = 70,
  effStartProcess = 71,
  effStopProcess = 72,
  effSetTotalSampleToProcess = 73,
  effSetPanLaw = 74,
  effBeginLoadBank = 75,
  effBeginLoadProgram = 76,
  effSetProcessPrecision = 77,
  effGetNumMidiInputChannels = 78,
  effGetNumMidiOutputChannels = 79,
};

/// Opcodes a plug-in sends to the host callback.
enum VstHostOpcodes : VstInt32 {
  // The numbering has gaps, so every value is written out rather than left to follow from the one
  // before it.
  audioMasterAutomate = 0,
  audioMasterVersion = 1,
  audioMasterCurrentId = 2,
  audioMasterIdle = 3,
  audioMasterPinConnected = 4,
  audioMasterWantMidi = 6,
  audioMasterGetTime = 7,
  audioMasterProcessEvents = 8,
  audioMasterSetTime = 9,
  audioMasterTempoAt = 10,
  audioMasterGetNumAutomatableParameters = 11,
  audioMasterGetParameterQuantization = 12,
  audioMasterIOChanged = 13,
  audioMasterNeedIdle = 14,
  audioMasterSizeWindow = 15,
  audioMasterGetSampleRate = 16,
  audioMasterGetBlockSize = 17,
  audioMasterGetInputLatency = 18,
  audioMasterGetOutputLatency = 19,
  audioMasterGetCurrentProcessLevel = 23,
  audioMasterGetAutomationState = 24,
  audioMasterGetVendorString = 32,
  audioMasterGetProductString = 33,
  audioMasterGetVendorVersion = 34,
  audioMasterVendorSpecific = 35,
  audioMasterCanDo = 37,
  audioMasterGetLanguage = 38,
  audioMasterGetDirectory = 41,
  audioMasterUpdateDisplay = 42,
  audioMasterBeginEdit = 43,
  audioMasterEndEdit = 44,
};

/// Text buffer sizes hosts provide (bytes including the terminator).
constexpr int kVstParamTextBytes = 32;
// Bytes including the terminator, so a program name holds at most 23 characters.
constexpr int kVstProgramNameBytes = 24;
constexpr int kVstNameBytes = 64;  // effect, vendor, product names and pin labels

/// Transport and timing information answered to audioMasterGetTime.
struct VstTimeInfo {
  double samplePos;
  double sampleRate;
  double nanoSeconds;
  double ppqPos;
  double tempo;
  double barStartPos;
  double cycleStartPos;
  double cycleEndPos;
  VstInt32 timeSigNumerator;
  VstInt32 timeSigDenominator;
  VstInt32 smpteOffset;
  VstInt32 smpteFrameRate;
  VstInt32 samplesToNextClock;
  // A field such as tempo, ppqPos or timeSigNumerator is meaningful only when its matching Valid
  // bit is set here.
  VstInt32 flags;
};

enum VstTimeInfoFlags : VstInt32 {
  kVstTransportChanged = 1,
  kVstTransportPlaying = 1 << 1,
  kVstTransportCycleActive = 1 << 2,
  kVstTransportRecording = 1 << 3,
  kVstAutomationWriting = 1 << 6,
  kVstAutomationReading = 1 << 7,
  kVstNanosValid = 1 << 8,
  kVstPpqPosValid = 1 << 9,
  kVstTempoValid = 1 << 10,
  kVstBarsValid = 1 << 11,
  kVstCyclePosValid = 1 << 12,
  kVstTimeSigValid = 1 << 13,
  kVstSmpteValid = 1 << 14,
  kVstClockValid = 1 << 15,
};

/// One event of a VstEvents list; concrete events share this header.
struct VstEvent {
  VstInt32 type;
  VstInt32 byteSize;
  VstInt32 deltaFrames;
  VstInt32 flags;
  // Pads the shared header to 32 bytes: four 4-byte fields plus 16 gives 32, the same size as
  // VstMidiEvent.
  char data[16];
};

constexpr VstInt32 kVstMidiType = 1;
// A handler must check type before treating a VstEvent* as a VstMidiEvent.
constexpr VstInt32 kVstSysExType = 6;

struct VstMidiEvent {
  VstInt32 type;
  VstInt32 byteSize;
  VstInt32 deltaFrames;
  VstInt32 flags;
  VstInt32 noteLength;
  VstInt32 noteOffset;
  char midiData[4];
  char detune;
  char noteOffVelocity;
  char reserved1;
  char reserved2;
};
// Six 4-byte fields plus four midiData bytes plus four single chars gives 32.
static_assert(sizeof(VstMidiEvent) == 32, "VstMidiEvent is 32 bytes");

/// A list of events; numEvents pointers follow (the declared two are a minimum, not a limit).
struct VstEvents {
  VstInt32 numEvents;
  VstIntPtr reserved;
  // Any loop over the list has to be bounded by numEvents, and any entry may be null.
  VstEvent* events[2];
};

enum VstPinPropertiesFlags : VstInt32 {
  kVstPinIsActive = 1,
  kVstPinIsStereo = 2,
  kVstPinUseSpeaker = 4,
};

struct VstPinProperties {
  // Holds the same number of bytes as kVstNameBytes. A label written here must end with its
  // terminator inside the 64 bytes.
  char label[64];
  VstInt32 flags;
  VstInt32 arrangementType;
  char shortLabel[8];
  char future[48];
};

struct VstSpeakerProperties {
  float azimuth;
  float elevation;
  float radius;
  float reserved;
  char name[64];
  VstInt32 type;
  char future[28];
};

struct VstSpeakerArrangement {
  VstInt32 type;
  VstInt32 numChannels;
  // Only eight speaker slots exist, while numChannels comes from the host and can be negative or
  // far larger. Any loop over speakers has to clamp the count to the range 0 to 8.
  VstSpeakerProperties speakers[8];
};

struct ERect {
  int16_t top;
  int16_t left;
  int16_t bottom;
  // Width is right − left and height is bottom − top. The coordinates are 16-bit, so values
  // outside −32768..32767 cannot be stored.
  int16_t right;
};

struct MidiKeyName {
  VstInt32 thisProgramIndex;
  VstInt32 thisKeyNumber;
  // The host fills thisProgramIndex and thisKeyNumber, and the plug-in writes a terminated name
  // within these 64 bytes.
  char keyName[64];
  VstInt32 reserved;
  VstInt32 flags;
};

/// Plug-in categories answered to effGetPlugCategory.
enum VstPlugCategory : VstInt32 {
  kPlugCategUnknown = 0,
  kPlugCategEffect = 1,
  kPlugCategSynth = 2,
};

/// The entry point every VST 2 plug-in exports (as "VSTPluginMain" and, for old hosts, "main").
using VstPluginMainProc = AEffect*(VSTCALLBACK*)(audioMasterCallback host);
