// State chunks from a hostile host or a damaged project, through the built plug-in's entry point: a bank
// chunk and a program chunk, then audio, then a round trip of the chunk the plug-in gives back.
// Input: u16 length of the bank chunk, its bytes, then the program chunk's bytes; u8 seed of the audio.
// Invariants checked: a refused chunk changes nothing; processing stays finite; a chunk the plug-in gave
// loads (returns 1) and gives back the same bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzPlugin.h"

using namespace fuzz;

namespace {

std::vector<float> TestSignal(uint8_t seed) {
  std::vector<float> signal(1024);
  uint32_t state = 0x9E3779B9u ^ seed;
  for (float& sample : signal) {
    state = state * 1664525u + 1013904223u;
    sample = static_cast<float>(static_cast<int32_t>(state)) * (1.0f / 2147483648.0f);
  }
  signal[0] = 1.0f;
  return signal;
}

// Loads a chunk; when refused, checks that the instance's state is as it was.
void LoadChunk(AEffect* effect, bool bank, const std::vector<uint8_t>& bytes) {
  const std::vector<uint8_t> before = GetChunk(effect, false);
  if (SetChunk(effect, bank, bytes) == 0 && GetChunk(effect, false) != before) {
    Fail("a refused chunk changed the state");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  const std::vector<uint8_t> bank = input.Bytes(4096);
  const uint8_t seed = input.U8();
  const std::vector<uint8_t> program = input.Rest();

  AEffect* effect = CreateInstance();
  LoadChunk(effect, true, bank);
  LoadChunk(effect, false, program);
  ProcessChecked(effect, ProcessEntry::Replacing, 700, TestSignal(seed));

  const std::vector<uint8_t> saved = GetChunk(effect, true);
  if (saved.empty()) Fail("the plug-in gave no bank chunk");
  if (SetChunk(effect, true, saved) != 1) Fail("the plug-in refused its own chunk");
  if (GetChunk(effect, true) != saved) Fail("a chunk round trip changed the state");
  ProcessChecked(effect, ProcessEntry::Double, 300, TestSignal(seed));
  CloseInstance(effect);
  return 0;
}
