// 32-bit Windows hosts promise only 4-byte stack alignment when they call a plug-in. Every entry a host
// calls is entered here with the stack at each 4-byte offset from 16-byte alignment: the plug-in must
// neither crash (SSE spills to a misaligned stack fault) nor compute anything different.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/vst2/VstAbi.h"
#include "tests/windows/MisalignedCall.h"

namespace {

// Drives one plug-in instance through every entry a host calls (VSTPluginMain, dispatcher,
// setParameter, getParameter, processReplacing and, when offered, processDoubleReplacing) by way
// of QmCallAtStackOffset, so each call starts with ESP at a chosen offset from 16-byte alignment.
// Word packs pointers and floats into the 32-bit slots the thunk copies onto the stack. Caller
// applies one offset to every call, and DriveInstance records answers, texts, audio and the chunk
// into a Transcript. The test runs the same sequence at offset 0 and at 4, 8 and 12 and requires
// identical transcripts.
uint32_t Word(const void* pointer) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer));
}
uint32_t Word(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// The host callback handed to VSTPluginMain answers the version query with 2400 and every other
// opcode with 0.
VstIntPtr VSTCALLBACK Host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == audioMasterVersion ? 2400 : 0;
}

// Everything an instance answered and produced, to compare between stack offsets.
struct Transcript {
  std::vector<uint32_t> words;
  std::vector<float> audio;
  std::vector<double> doubleAudio;
  std::vector<char> chunk;
  // Exact equality, sample by sample, so a changed result at a misaligned offset fails just as a
  // crash would.
  bool operator==(const Transcript& o) const {
    return words == o.words && audio == o.audio && doubleAudio == o.doubleAudio && chunk == o.chunk;
  }
};

class Caller {
 public:
  explicit Caller(int offset) : mOffset(offset) {}
  uint32_t Call(const void* function, std::initializer_list<uint32_t> args) const {
    std::vector<uint32_t> list(args);
    // The thunk copies args[i] to ESP + 4 * i, so the first argument lands at the lowest address,
    // as cdecl and stdcall both expect.
    return QmCallAtStackOffset(function, list.data(), static_cast<int>(list.size()), mOffset);
  }
  float CallFloat(const void* function, std::initializer_list<uint32_t> args) const {
    std::vector<uint32_t> list(args);
    // Same thunk, declared as returning float, so the result is taken from st(0) instead of EAX.
    return QmCallAtStackOffsetFloat(function, list.data(), static_cast<int>(list.size()), mOffset);
  }
  uint32_t Dispatch(AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                    float opt) const {
    // Each of the dispatcher's six arguments takes one 32-bit slot; value is cut to 32 bits, the
    // full width of VstIntPtr in a 32-bit build.
    return Call(reinterpret_cast<const void*>(e->dispatcher),
                {Word(e), uint32_t(opcode), uint32_t(index), uint32_t(value), Word(ptr), Word(opt)});
  }

 private:
  int mOffset;
};

Transcript DriveInstance(HMODULE library, int offset) {
  Transcript t;
  const Caller c(offset);
  const void* entry = reinterpret_cast<const void*>(GetProcAddress(library, "VSTPluginMain"));
  EXPECT_NE(entry, nullptr);
  if (!entry) return t;
  // VSTPluginMain is itself entered at the offset; the word it returns is the AEffect pointer.
  auto* e = reinterpret_cast<AEffect*>(c.Call(entry, {Word(reinterpret_cast<const void*>(&Host))}));
  EXPECT_NE(e, nullptr);
  if (!e) return t;
  EXPECT_EQ(e->magic, kEffectMagic);

  // Open, sample rate, block size, then resume with effMainsChanged 1 before any processing;
  // suspend and close mirror this at the end.
  c.Dispatch(e, effOpen, 0, 0, nullptr, 0.f);
  c.Dispatch(e, effSetSampleRate, 0, 0, nullptr, 48000.f);
  c.Dispatch(e, effSetBlockSize, 0, 256, nullptr, 0.f);
  c.Dispatch(e, effMainsChanged, 0, 1, nullptr, 0.f);
  for (int i = 0; i < e->numParams; ++i) {
    // The integer i % 3 gives 0, 1, 2, so the values cycle 0.25, 0.5, 0.75.
    c.Call(reinterpret_cast<const void*>(e->setParameter),
           {Word(e), uint32_t(i), Word(0.25f + 0.5f * (i % 3) / 2)});
    t.words.push_back(
        Word(c.CallFloat(reinterpret_cast<const void*>(e->getParameter), {Word(e), uint32_t(i)})));
    char text[64] = {};
    c.Dispatch(e, effGetParamDisplay, i, 0, text, 0.f);
    // All 64 bytes are recorded, zeros after the terminator included; the zeroed buffer keeps them
    // equal between runs.
    for (char ch : text) t.words.push_back(uint32_t(ch));
  }
  // Program 1 is selected only when it exists; the current program's name is read either way.
  if (e->numPrograms > 1) c.Dispatch(e, effSetProgram, 0, 1, nullptr, 0.f);
  char name[64] = {};
  c.Dispatch(e, effGetProgramName, 0, 0, name, 0.f);
  for (char ch : name) t.words.push_back(uint32_t(ch));

  const int frames = 256;
  std::vector<float> in(2 * frames), out(2 * frames);
  // Both channels get the same sawtooth with a 37-frame period, rising from -0.5 in steps of 1/37.
  for (int i = 0; i < frames; ++i) in[i] = in[frames + i] = (i % 37) / 37.f - 0.5f;
  float* inputs[2] = {in.data(), in.data() + frames};
  float* outputs[2] = {out.data(), out.data() + frames};
  // Four blocks of the same input, each output appended, so state carried from block to block is
  // compared too.
  for (int block = 0; block < 4; ++block) {
    c.Call(reinterpret_cast<const void*>(e->processReplacing),
           {Word(e), Word(inputs), Word(outputs), frames});
    t.audio.insert(t.audio.end(), out.begin(), out.end());
  }
  // Double processing runs only when the flag is set and the pointer is filled, for one block.
  if ((e->flags & effFlagsCanDoubleReplacing) && e->processDoubleReplacing) {
    std::vector<double> din(in.begin(), in.end()), dout(2 * frames);
    double* dinputs[2] = {din.data(), din.data() + frames};
    double* doutputs[2] = {dout.data(), dout.data() + frames};
    c.Call(reinterpret_cast<const void*>(e->processDoubleReplacing),
           {Word(e), Word(dinputs), Word(doutputs), frames});
    t.doubleAudio = dout;
  }
  if (e->flags & effFlagsProgramChunks) {
    void* data = nullptr;
    const uint32_t size = c.Dispatch(e, effGetChunk, 0, 0, &data, 0.f);
    // The chunk is taken only when a pointer came back and its size is below 1 MiB; a copy is
    // handed to effSetChunk, and that call's answer joins the transcript.
    if (data && size > 0 && size < (1u << 20)) {
      t.chunk.assign(static_cast<char*>(data), static_cast<char*>(data) + size);
      std::vector<char> copy = t.chunk;
      t.words.push_back(c.Dispatch(e, effSetChunk, 0, VstIntPtr(copy.size()), copy.data(), 0.f));
    }
  }
  c.Dispatch(e, effMainsChanged, 0, 0, nullptr, 0.f);
  c.Dispatch(e, effClose, 0, 0, nullptr, 0.f);
  return t;
}

TEST(MisalignedStack, EveryHostEntryWorksAtEveryStackOffset) {
  const char* path = std::getenv("QM_WINDOWS_PLUGIN");
  ASSERT_NE(path, nullptr) << "QM_WINDOWS_PLUGIN names the plug-in to load";
  HMODULE library = LoadLibraryA(path);
  ASSERT_NE(library, nullptr) << path;
  // Offset 0 is the reference; it must yield audio, otherwise two empty transcripts would compare
  // equal. Each run creates a new instance from the same loaded library.
  const Transcript aligned = DriveInstance(library, 0);
  ASSERT_FALSE(aligned.audio.empty());
  for (int offset : {4, 8, 12}) {
    EXPECT_TRUE(DriveInstance(library, offset) == aligned) << "stack offset " << offset;
  }
  FreeLibrary(library);
}

}  // namespace
