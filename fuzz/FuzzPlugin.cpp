/*
 * Opens the plug-in library once, makes instances through its exported entry point, and drives
 * them only through the descriptor's dispatcher and processing entries, as a host would.
 * LoadPluginLibrary must succeed before CreateInstance, because the entry point it stores is
 * called unchecked; LLVMFuzzerInitialize at the end ensures that order. ProcessChecked hands the
 * plug-in separately allocated buffers of exactly the block length and traps on any non-finite
 * output. GetChunk and SetChunk copy chunk bytes, so ownership never crosses between the harness
 * and the plug-in. All instances share one time structure that the host callback fills.
 */
#include "fuzz/FuzzPlugin.h"

#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <type_traits>

namespace fuzz {
namespace {

// Null until LoadPluginLibrary succeeds; CreateInstance calls it without checking.
VstPluginMainProc gEntry = nullptr;
// Static storage, so the address returned for a time query stays valid after the callback returns;
// every query rewrites the same fields.
VstTimeInfo gTimeInfo{};

// Answers only version, time, product and vendor-version queries; every other opcode gets 0, and
// nothing is recorded.
VstIntPtr VSTCALLBACK HostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float) {
  switch (opcode) {
    case audioMasterVersion:
      return 2400;
    case audioMasterGetTime:
      gTimeInfo.sampleRate = 44100.0;
      gTimeInfo.tempo = 120.0;
      gTimeInfo.timeSigNumerator = 4;
      gTimeInfo.timeSigDenominator = 4;
      gTimeInfo.flags = kVstTempoValid | kVstTimeSigValid;
      return reinterpret_cast<VstIntPtr>(&gTimeInfo);
    case audioMasterGetProductString:
      // The product name is written only into a buffer the plug-in supplies; a null pointer still
      // gets 1.
      if (ptr) std::strcpy(static_cast<char*>(ptr), "fuzz host");
      return 1;
    case audioMasterGetVendorVersion:
      return 1000;
    default:
      return 0;
  }
}

}  // namespace

void LoadPluginLibrary() {
  // Later calls return at once, so the library is opened only once per process.
  if (gEntry) return;
  void* library = dlopen(QM_FUZZ_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);  // stays loaded for the process
  if (!library) {
    std::fprintf(stderr, "fuzz: cannot load %s: %s\n", QM_FUZZ_PLUGIN_PATH, dlerror());
    std::exit(1);
  }
  gEntry = reinterpret_cast<VstPluginMainProc>(dlsym(library, "VSTPluginMain"));
  if (!gEntry) {
    std::fprintf(stderr, "fuzz: %s exports no VSTPluginMain\n", QM_FUZZ_PLUGIN_PATH);
    std::exit(1);
  }
}

VstIntPtr Dispatch(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

AEffect* CreateInstance() {
  AEffect* effect = gEntry(HostCallback);
  // The magic is checked before the first dispatch, so a bad descriptor never has its dispatcher
  // called.
  if (!effect || effect->magic != kEffectMagic) Fail("the entry point gave no valid descriptor");
  Dispatch(effect, effOpen);
  Dispatch(effect, effSetSampleRate, 0, 0, nullptr, 44100.0f);
  Dispatch(effect, effSetBlockSize, 0, 512);
  Dispatch(effect, effMainsChanged, 0, 1);
  return effect;
}

void CloseInstance(AEffect* effect) {
  Dispatch(effect, effMainsChanged, 0, 0);
  Dispatch(effect, effClose);
}

namespace {
template <typename Sample>
void RunChecked(AEffect* effect, ProcessEntry entry, int frames, const std::vector<float>& input) {
  const int nIn = effect->numInputs, nOut = effect->numOutputs;
  // Separately allocated buffers of exactly frames samples: AddressSanitizer sees any access beyond.
  std::vector<std::unique_ptr<Sample[]>> in, out;
  std::vector<Sample*> inPtrs, outPtrs;
  for (int c = 0; c < nIn; ++c) {
    in.emplace_back(new Sample[static_cast<size_t>(frames)]);
    // Input is read as interleaved frames and cycled. With 2 inputs and 1024 samples, frame 600 of
    // channel 1 reads index (1200 + 1) % 1024 = 177. Empty input gives silence.
    for (int i = 0; i < frames; ++i) in.back()[i] = input.empty() ? 0 : input[(i * nIn + c) % input.size()];
    inPtrs.push_back(in.back().get());
  }
  for (int c = 0; c < nOut; ++c) {
    out.emplace_back(new Sample[static_cast<size_t>(frames)]);
    // Outputs start at zero because the accumulating entry adds to what is already in them.
    for (int i = 0; i < frames; ++i) out.back()[i] = 0;
    outPtrs.push_back(out.back().get());
  }
  // The double entry is chosen at compile time, since only double buffers may go to
  // processDoubleReplacing.
  if constexpr (std::is_same_v<Sample, double>) {
    effect->processDoubleReplacing(effect, inPtrs.data(), outPtrs.data(), frames);
  } else {
    (entry == ProcessEntry::Replacing ? effect->processReplacing : effect->process)(effect, inPtrs.data(),
                                                                                    outPtrs.data(), frames);
  }
  // Every sample of every output channel is checked, not only the first block.
  for (int c = 0; c < nOut; ++c) {
    for (int i = 0; i < frames; ++i) {
      if (!std::isfinite(out[c][i])) Fail("a finite input gave a non-finite output sample");
    }
  }
}
}  // namespace

void ProcessChecked(AEffect* effect, ProcessEntry entry, int frames, const std::vector<float>& input) {
  // A zero or negative frame count returns before any buffer is made or the plug-in is called.
  if (frames <= 0) return;
  if (entry == ProcessEntry::Double) {
    RunChecked<double>(effect, entry, frames, input);
  } else {
    RunChecked<float>(effect, entry, frames, input);
  }
}

std::vector<uint8_t> GetChunk(AEffect* effect, bool bank) {
  void* data = nullptr;
  // Index 0 asks for the bank and 1 for the current program. The plug-in stores its data pointer
  // in data and returns the size. It keeps ownership of those bytes, so they are copied.
  const VstIntPtr size = Dispatch(effect, effGetChunk, bank ? 0 : 1, 0, &data);
  if (size < 0) Fail("effGetChunk gave a negative size");
  // A zero size returns empty without looking at the pointer.
  if (size == 0) return {};
  if (!data) Fail("effGetChunk gave a size but no data");
  const auto* bytes = static_cast<const uint8_t*>(data);
  return std::vector<uint8_t>(bytes, bytes + size);
}

VstIntPtr SetChunk(AEffect* effect, bool bank, const std::vector<uint8_t>& bytes) {
  // Exactly the chunk's size (AddressSanitizer sees reads beyond it); one byte for none, so never null.
  std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.empty() ? 1 : bytes.size()]);
  if (!bytes.empty()) std::memcpy(copy.get(), bytes.data(), bytes.size());
  // The byte count goes in value; the plug-in's answer is returned unchanged, and callers treat 0
  // as refused.
  return Dispatch(effect, effSetChunk, bank ? 0 : 1, static_cast<VstIntPtr>(bytes.size()), copy.get());
}

}  // namespace fuzz

// Every fuzzer linking this opens the plug-in before fuzzing starts.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::LoadPluginLibrary();
  return 0;
}
