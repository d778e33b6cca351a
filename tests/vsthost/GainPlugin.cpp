// A tiny VST 2 gain plug-in written directly against our ABI header, so the host is tested independently
// of the effect. Two parameters ("Gain": normalised v gives gain 2v; "Polarity": normal/invert), three
// programs, bank and program chunks, and a log of every host interaction.
//
// Build variants (compile definitions): GAIN_CHUNKS=0 drops effFlagsProgramChunks and the chunk opcodes
// (presets then travel as parameter values), GAIN_INPUTS sets the input count, GAIN_ENTRY_NULL makes the
// entry point return null, GAIN_BAD_MAGIC corrupts the magic.
//
// When the environment names a file in VSTHOST_TEST_LOG, the plug-in appends one line per host call to it.
// effVendorSpecific index 2 plays an edit gesture on "Gain": begin edit, automate 0.75, end edit.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/vst2/VstAbi.h"

#ifndef GAIN_CHUNKS
// Chunk support is on unless the build sets GAIN_CHUNKS to 0; the same value drives both the flag
// in VSTPluginMain and the answers of the chunk opcodes, so the two always agree.
#define GAIN_CHUNKS 1
#endif
#ifndef GAIN_INPUTS
// With one input both outputs read it, and with zero inputs the outputs are written as silence
// (see Process).
#define GAIN_INPUTS 2
#endif

#if defined(_WIN32)
#define GAIN_EXPORT extern "C" __declspec(dllexport)
#else
#define GAIN_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

constexpr int kNumParams = 2;
constexpr int kNumPrograms = 3;
constexpr int kNumOutputs = 2;
// Process divides by this only behind a check that it is positive.
constexpr int kNumInputs = GAIN_INPUTS;

// One preset, kept in the same form that is copied byte for byte into chunks: a 24-byte name, then
// normalised values with Gain first and Polarity second.
struct Program {
  char name[24];
  float values[kNumParams];
};

// Per-instance state that every callback reaches through AEffect::object; VSTPluginMain allocates
// it and effClose deletes it.
struct GainPlugin {
  AEffect effect{};
  audioMasterCallback host = nullptr;
  // Resulting gains: Unity gives 2*0.5 = 1, Half gives 2*0.25 = 0.5, Inverted gives -1.
  Program programs[kNumPrograms] = {
      {"Unity", {0.5f, 0.0f}}, {"Half", {0.25f, 0.0f}}, {"Inverted", {0.5f, 1.0f}}};
  // Index of the selected program; every setter checks the range, so it stays within
  // 0..kNumPrograms-1.
  int current = 0;
  // Backing store for the pointer handed out by effGetChunk, which stays valid until the next
  // effGetChunk or until the instance is deleted.
  std::vector<unsigned char> chunk;
};

void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The variable is read on every call, so a test can set or clear it between loads; opening and
// closing for each line puts every line on disk before the host call returns.
void Log(const char* format, ...) {
  const char* path = std::getenv("VSTHOST_TEST_LOG");
  // A missing or empty variable turns logging off.
  if (path == nullptr || *path == 0) return;
  std::FILE* file = std::fopen(path, "ab");  // binary: the same LF lines on every system
  if (file == nullptr) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(file, format, args);
  va_end(args);
  std::fputc('\n', file);
  std::fclose(file);
}

GainPlugin* Self(AEffect* effect) {
  return static_cast<GainPlugin*>(effect->object);
}

// Doubles the Gain value and negates it when Polarity is 0.5 or more, for example {0.25, 1.0}
// gives 2*0.25*-1 = -0.5.
float Gain(const GainPlugin& p) {
  const float* v = p.programs[p.current].values;
  return 2.0f * v[0] * (v[1] >= 0.5f ? -1.0f : 1.0f);
}

// snprintf truncates to bytes-1 characters and always terminates, so the host's buffer must hold
// at least bytes.
void CopyText(void* ptr, const char* text, size_t bytes) {
  std::snprintf(static_cast<char*>(ptr), bytes, "%s", text);
}

// Appends the bytes exactly as they lie in memory, in native byte order and with any padding.
void Put(std::vector<unsigned char>& out, const void* data, size_t bytes) {
  const auto* b = static_cast<const unsigned char*>(data);
  out.insert(out.end(), b, b + bytes);
}

// Asks the host for its transport with no request flags and logs the fields the tests compare; a
// null answer is logged and never dereferenced.
void LogTime(GainPlugin& p, int frames) {
  auto* time = reinterpret_cast<VstTimeInfo*>(p.host(&p.effect, audioMasterGetTime, 0, 0, nullptr, 0.0f));
  if (time == nullptr) {
    Log("process %d time=null", frames);
    return;
  }
  Log("process %d pos=%.0f rate=%.0f tempo=%.1f sig=%d/%d ppq=%.4f bar=%.1f flags=0x%X", frames,
      time->samplePos, time->sampleRate, time->tempo, time->timeSigNumerator, time->timeSigDenominator,
      time->ppqPos, time->barStartPos, static_cast<unsigned>(time->flags));
}

// Shared by both precisions: output c reads input c modulo the input count, scaled by the current
// program's gain, so one input feeds both outputs. With no inputs it writes zeros and never reads
// inputs.
template <typename T>
void Process(AEffect* effect, T** inputs, T** outputs, VstInt32 frames) {
  GainPlugin& p = *Self(effect);
  LogTime(p, frames);
  const T gain = static_cast<T>(Gain(p));
  for (int c = 0; c < kNumOutputs; ++c) {
    for (int i = 0; i < frames; ++i)
      outputs[c][i] = kNumInputs > 0 ? inputs[c % (kNumInputs > 0 ? kNumInputs : 1)][i] * gain : T(0);
  }
}

void VSTCALLBACK ProcessFloat(AEffect* e, float** in, float** out, VstInt32 n) {
  Process(e, in, out, n);
}
void VSTCALLBACK ProcessDouble(AEffect* e, double** in, double** out, VstInt32 n) {
  Process(e, in, out, n);
}
// Renders into scratch buffers through the replacing path, then adds that result to whatever the
// host left in out, so out must be cleared first to get the plain result. The scratch vectors are
// allocated on every call.
void VSTCALLBACK ProcessAccumulating(AEffect* e, float** in, float** out, VstInt32 n) {
  std::vector<float> scratch[kNumOutputs];
  float* temp[kNumOutputs];
  for (int c = 0; c < kNumOutputs; ++c) {
    scratch[c].resize(n);
    temp[c] = scratch[c].data();
  }
  Process(e, in, temp, n);
  for (int c = 0; c < kNumOutputs; ++c) {
    for (int i = 0; i < n; ++i) out[c][i] += temp[c][i];
  }
}

void VSTCALLBACK SetParameter(AEffect* effect, VstInt32 index, float value) {
  GainPlugin& p = *Self(effect);
  // Indexes out of range are ignored, and the value is stored unclamped into the current program.
  if (index >= 0 && index < kNumParams) p.programs[p.current].values[index] = value;
}

float VSTCALLBACK GetParameter(AEffect* effect, VstInt32 index) {
  GainPlugin& p = *Self(effect);
  return index >= 0 && index < kNumParams ? p.programs[p.current].values[index] : 0.0f;
}

// Bank: GAIN, the current index as a native int, then all three Program records (4+4+3*32 = 104
// bytes with 4-byte int and float). Program: GPRG followed by the current Program.
VstIntPtr GetChunk(GainPlugin& p, bool bank, void* ptr) {
  p.chunk.clear();
  if (bank) {
    Put(p.chunk, "GAIN", 4);
    Put(p.chunk, &p.current, sizeof(int));
    for (const Program& program : p.programs) Put(p.chunk, &program, sizeof(program));
  } else {
    Put(p.chunk, "GPRG", 4);
    Put(p.chunk, &p.programs[p.current], sizeof(Program));
  }
  *static_cast<void**>(ptr) = p.chunk.data();
  return static_cast<VstIntPtr>(p.chunk.size());
}

// Accepts only the exact sizes and tags GetChunk writes and otherwise returns 0 with nothing
// changed. A program chunk overwrites only the current program.
VstIntPtr SetChunk(GainPlugin& p, bool bank, VstIntPtr size, const void* ptr) {
  const auto* bytes = static_cast<const unsigned char*>(ptr);
  if (bank) {
    const size_t expected = 4 + sizeof(int) + sizeof(p.programs);
    if (static_cast<size_t>(size) != expected || std::memcmp(bytes, "GAIN", 4) != 0) return 0;
    int current;
    std::memcpy(&current, bytes + 4, sizeof(int));
    // The stored index is checked before anything is copied, so a rejected bank leaves every
    // program untouched.
    if (current < 0 || current >= kNumPrograms) return 0;
    p.current = current;
    std::memcpy(p.programs, bytes + 4 + sizeof(int), sizeof(p.programs));
  } else {
    if (static_cast<size_t>(size) != 4 + sizeof(Program) || std::memcmp(bytes, "GPRG", 4) != 0) return 0;
    std::memcpy(&p.programs[p.current], bytes + 4, sizeof(Program));
  }
  return 1;
}

VstIntPtr VSTCALLBACK Dispatcher(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                 float opt) {
  GainPlugin& p = *Self(effect);
  char text[kVstParamTextBytes];
  switch (opcode) {
    // Queries the host's identity at open and logs it; the answer to audioMasterGetLanguage
    // appears as other.
    case effOpen: {
      char product[256] = {};
      const VstIntPtr version = p.host(effect, audioMasterVersion, 0, 0, nullptr, 0.0f);
      p.host(effect, audioMasterGetProductString, 0, 0, product, 0.0f);
      const VstIntPtr vendorVersion = p.host(effect, audioMasterGetVendorVersion, 0, 0, nullptr, 0.0f);
      const VstIntPtr unknown = p.host(effect, audioMasterGetLanguage, 0, 0, nullptr, 0.0f);
      Log("open host=%ld product=%s vendorVersion=%ld other=%ld", static_cast<long>(version), product,
          static_cast<long>(vendorVersion), static_cast<long>(unknown));
      return 0;
    }
    case effClose:
      Log("close");
      // The instance owns itself, so the effect pointer must not be used after this call.
      delete &p;
      return 0;
    case effSetSampleRate:
      Log("samplerate %.0f", opt);
      return 0;
    case effSetBlockSize:
      Log("blocksize %ld", static_cast<long>(value));
      return 0;
    case effSetProcessPrecision:
      Log("precision %ld", static_cast<long>(value));
      // Returning 1 accepts whichever precision was asked for.
      return 1;
    case effMainsChanged:
      Log("mains %ld", static_cast<long>(value));
      // Asks for MIDI only on resume (a non-zero value) and logs the host's reply.
      if (value != 0)
        Log("wantmidi %ld", static_cast<long>(p.host(effect, audioMasterWantMidi, 0, 1, nullptr, 0)));
      return 0;
    case effSetProgram:
      // Program numbers out of range are ignored and the current selection stays.
      if (value >= 0 && value < kNumPrograms) p.current = static_cast<int>(value);
      return 0;
    case effGetProgram:
      return p.current;
    case effSetProgramName:
      // Copies at most 23 characters, so the name stays terminated inside Program::name.
      std::snprintf(p.programs[p.current].name, sizeof(Program::name), "%s", static_cast<char*>(ptr));
      return 0;
    case effGetProgramName:
      CopyText(ptr, p.programs[p.current].name, kVstProgramNameBytes);
      return 0;
    case effGetProgramNameIndexed:
      if (index < 0 || index >= kNumPrograms) return 0;
      CopyText(ptr, p.programs[index].name, kVstProgramNameBytes);
      return 1;
    case effGetParamName:
      // Other indexes leave the host's buffer untouched.
      if (index == 0) CopyText(ptr, "Gain", kVstParamTextBytes);
      if (index == 1) CopyText(ptr, "Polarity", kVstParamTextBytes);
      return 0;
    case effGetParamLabel:
      CopyText(ptr, index == 0 ? "x" : "", kVstParamTextBytes);
      return 0;
    case effGetParamDisplay:
      if (index == 0) {
        // Shows the gain factor to three decimals: 0.5 displays as 1.000 and 0.75 as 1.500.
        std::snprintf(text, sizeof(text), "%.3f", 2.0f * p.programs[p.current].values[0]);
        CopyText(ptr, text, kVstParamTextBytes);
      } else if (index == 1) {
        CopyText(ptr, p.programs[p.current].values[1] >= 0.5f ? "invert" : "normal", kVstParamTextBytes);
      }
      return 0;
    case effGetChunk:  // without chunks, as most such plug-ins: no answer
      // Index 0 asks for the whole bank, and any other index asks for the current program.
      return GAIN_CHUNKS && ptr != nullptr ? GetChunk(p, index == 0, ptr) : 0;
    case effSetChunk:
      // value carries the chunk's byte count; a count of 0 or less is refused before SetChunk
      // reads anything.
      return GAIN_CHUNKS && ptr != nullptr && value > 0 ? SetChunk(p, index == 0, value, ptr) : 0;
    case effGetEffectName:
      CopyText(ptr, "Test Gain", kVstNameBytes);
      return 1;
    case effGetVendorString:
      CopyText(ptr, "Quillmarrow tests", kVstNameBytes);
      return 1;
    case effGetProductString:
      CopyText(ptr, "vsthost test gain", kVstNameBytes);
      return 1;
    case effGetVendorVersion:
      return 1234;
    case effGetVstVersion:
      return 2400;
    case effGetPlugCategory:
      return kPlugCategEffect;
    case effVendorSpecific:
      // The value is stored before automate is sent, so a host that reads GetParameter during that
      // call already sees 0.75; begin and end edit bracket the change on parameter 0.
      if (index == 2) {
        p.host(effect, audioMasterBeginEdit, 0, 0, nullptr, 0.0f);
        p.programs[p.current].values[0] = 0.75f;
        p.host(effect, audioMasterAutomate, 0, 0, nullptr, 0.75f);
        p.host(effect, audioMasterEndEdit, 0, 0, nullptr, 0.0f);
        return 1;
      }
      return 0;
    default:
      return 0;
  }
}

}  // namespace

GAIN_EXPORT AEffect* VSTPluginMain(audioMasterCallback host) {
#ifdef GAIN_ENTRY_NULL
  // Any non-null callback gets a null effect in this variant.
  if (host != nullptr) return nullptr;
#endif
#ifdef GAIN_BAD_MAGIC
  static GainPlugin rejected;  // a host never closes a descriptor it rejects: nothing to leak
  GainPlugin* p = &rejected;
#else
  auto* p = new GainPlugin;
#endif
  p->host = host;
  AEffect& e = p->effect;
  e.magic = kEffectMagic;
#ifdef GAIN_BAD_MAGIC
  e.magic = 0x12345678;
#endif
  e.dispatcher = Dispatcher;
  // The accumulating entry is filled in as well, so a host that finds no replacing flag can still
  // render.
  e.process = ProcessAccumulating;
  e.setParameter = SetParameter;
  e.getParameter = GetParameter;
  e.numPrograms = kNumPrograms;
  e.numParams = kNumParams;
  e.numInputs = GAIN_INPUTS;
  e.numOutputs = kNumOutputs;
  // The program-chunks flag follows GAIN_CHUNKS, in line with whether the chunk opcodes answer.
  e.flags = effFlagsCanReplacing | effFlagsCanDoubleReplacing | (GAIN_CHUNKS ? effFlagsProgramChunks : 0);
  e.ioRatio = 1.0f;
  // Links the descriptor back to its instance for Self.
  e.object = p;
  // Packs four characters with the first in the top byte, so the id reads QmGn.
  e.uniqueID = ('Q' << 24) | ('m' << 16) | ('G' << 8) | 'n';
  e.version = 1234;
  e.processReplacing = ProcessFloat;
  e.processDoubleReplacing = ProcessDouble;
  return &e;
}
