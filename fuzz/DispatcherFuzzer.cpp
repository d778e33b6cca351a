// Random host sessions against the built plug-in: dispatcher calls with buffers of exactly the type and
// size each opcode expects (AddressSanitizer sees any write beyond them), interleaved with parameter
// changes and processing through all three entries, whose output must stay finite.
// Input: a list of steps, each a u8 kind followed by its arguments (see Step).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzPlugin.h"

using namespace fuzz;

namespace {

// Host text buffers of the sizes VST 2 hosts allocate.
constexpr size_t kParamTextBytes = 32;
constexpr size_t kProgramNameBytes = 24;
constexpr size_t kNameBytes = 64;

/// A heap buffer of exactly n bytes, zero-filled, with a check that a text written into it ends inside.
struct HostBuffer {
  explicit HostBuffer(size_t n) : bytes(new char[n]()), size(n) {}
  void* Get() { return bytes.get(); }
  void CheckText() const {
    if (!std::memchr(bytes.get(), 0, size)) Fail("a text given to the host is not terminated in its buffer");
  }
  std::unique_ptr<char[]> bytes;
  size_t size;
};

float FuzzedFloat(FuzzInput& input) {
  // Mostly plausible values, sometimes the raw bits (NaN, infinities, denormals, huge values).
  const uint8_t how = input.U8();
  if (how < 200) return static_cast<float>(input.U16()) / 65535.0f;
  if (how < 230) return static_cast<float>(input.I32()) / 65536.0f;
  return input.F32();
}

VstIntPtr FuzzedValue(FuzzInput& input) {
  const uint8_t how = input.U8();
  if (how < 200) return static_cast<VstIntPtr>(how % 70) - 2;
  return static_cast<VstIntPtr>(input.I32());
}

std::vector<float> FuzzedSignal(FuzzInput& input) {
  std::vector<float> signal(static_cast<size_t>(input.Range(1, 64)));
  for (float& sample : signal) sample = static_cast<float>(static_cast<int16_t>(input.U16())) / 8192.0f;
  return signal;  // finite, up to +-4
}

void DispatchStep(AEffect* effect, FuzzInput& input) {
  const VstInt32 opcode = input.Range(0, 80);
  const VstInt32 index = static_cast<VstInt32>(FuzzedValue(input));
  VstIntPtr value = FuzzedValue(input);
  const float opt = FuzzedFloat(input);
  switch (opcode) {
    case effClose:
    case effEditOpen:  // needs a real parent window; the editor is exercised by the thread stress test
      return;
    case effSetProgramName:
    case effCanDo: {
      const std::string text = input.Text(300);
      std::vector<char> buffer(text.begin(), text.end());
      buffer.push_back('\0');
      Dispatch(effect, opcode, index, value, buffer.data(), opt);
      return;
    }
    case effGetProgramName:
    case effGetProgramNameIndexed: {
      HostBuffer buffer(kProgramNameBytes);
      Dispatch(effect, opcode, index, value, buffer.Get(), opt);
      buffer.CheckText();
      return;
    }
    case effGetParamLabel:
    case effGetParamDisplay:
    case effGetParamName:
    case effVendorSpecific: {
      HostBuffer buffer(kParamTextBytes);
      Dispatch(effect, opcode, opcode == effVendorSpecific ? effGetParamDisplay : index, value, buffer.Get(),
               opt);
      buffer.CheckText();
      return;
    }
    case effGetEffectName:
    case effGetVendorString:
    case effGetProductString: {
      HostBuffer buffer(kNameBytes);
      Dispatch(effect, opcode, index, value, buffer.Get(), opt);
      buffer.CheckText();
      return;
    }
    case effEditGetRect: {
      ERect* rect = nullptr;
      if (Dispatch(effect, opcode, index, value, &rect, opt) && rect) {
        volatile int16_t width = rect->right - rect->left;
        (void)width;
      }
      return;
    }
    case effGetChunk: {
      void* data = nullptr;
      const VstIntPtr size = Dispatch(effect, opcode, index, value, &data, opt);
      if (size > 0) {
        std::vector<uint8_t> copy(static_cast<const uint8_t*>(data),
                                  static_cast<const uint8_t*>(data) + size);
      }
      return;
    }
    case effSetChunk: {
      const std::vector<uint8_t> bytes = input.Bytes(512);
      std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.empty() ? 1 : bytes.size()]);
      if (!bytes.empty()) std::memcpy(copy.get(), bytes.data(), bytes.size());
      if (input.U8() < 240) value = static_cast<VstIntPtr>(bytes.size());  // else a lying size, if <= 0
      if (value > static_cast<VstIntPtr>(bytes.size())) value = static_cast<VstIntPtr>(bytes.size());
      Dispatch(effect, opcode, index, value, copy.get(), opt);
      return;
    }
    case effProcessEvents: {
      // The list is allocated with room for exactly numEvents pointers, as hosts do.
      const int n = input.Range(0, 6);
      std::vector<VstMidiEvent> midi(static_cast<size_t>(n));
      std::unique_ptr<uint8_t[]> storage(new uint8_t[sizeof(VstEvents) + sizeof(VstEvent*) * n]());
      auto* events = reinterpret_cast<VstEvents*>(storage.get());
      events->numEvents = n;
      VstEvent** list = &events->events[0];
      for (int i = 0; i < n; ++i) {
        VstMidiEvent& event = midi[static_cast<size_t>(i)];
        event.type = input.U8() % 8 ? kVstMidiType : kVstSysExType;
        event.byteSize = sizeof event;
        event.deltaFrames = input.Range(0, 511);
        for (char& byte : event.midiData) byte = static_cast<char>(input.U8());
        list[i] = input.U8() % 16 ? reinterpret_cast<VstEvent*>(&event) : nullptr;
      }
      Dispatch(effect, opcode, index, value, events, opt);
      return;
    }
    case effGetInputProperties:
    case effGetOutputProperties: {
      auto properties = std::make_unique<VstPinProperties>();
      Dispatch(effect, opcode, index, value, properties.get(), opt);
      if (!std::memchr(properties->label, 0, sizeof properties->label)) Fail("pin label not terminated");
      return;
    }
    case effSetSpeakerArrangement: {
      auto in = std::make_unique<VstSpeakerArrangement>();
      auto out = std::make_unique<VstSpeakerArrangement>();
      in->numChannels = input.U8() < 200 ? input.Range(-1, 3) : input.I32();
      out->numChannels = input.U8() < 200 ? input.Range(-1, 3) : input.I32();
      const uint8_t which = input.U8();
      Dispatch(effect, opcode, index, which & 1 ? reinterpret_cast<VstIntPtr>(in.get()) : 0,
               which & 2 ? out.get() : nullptr, opt);
      return;
    }
    case effGetSpeakerArrangement: {
      VstSpeakerArrangement* in = nullptr;
      VstSpeakerArrangement* out = nullptr;
      Dispatch(effect, opcode, index, reinterpret_cast<VstIntPtr>(&in), &out, opt);
      if (in && out) {
        volatile int n = in->numChannels + out->numChannels;
        (void)n;
      }
      return;
    }
    case effGetMidiKeyName: {
      auto key = std::make_unique<MidiKeyName>();
      key->thisProgramIndex = input.I32();
      key->thisKeyNumber = static_cast<VstInt32>(FuzzedValue(input));
      Dispatch(effect, opcode, index, value, key.get(), opt);
      if (!std::memchr(key->keyName, 0, sizeof key->keyName)) Fail("key name not terminated");
      return;
    }
    case effSetSampleRate: {
      // Hosts run between 8 kHz and 768 kHz; the sample rate comes in opt.
      static const float kRates[] = {8000, 22050, 44100, 48000, 88200, 96000, 192000, 384000, 768000};
      Dispatch(effect, opcode, index, value, nullptr, kRates[input.Range(0, 8)]);
      return;
    }
    case effSetBlockSize:
      Dispatch(effect, opcode, index, input.Range(1, 8192), nullptr, opt);
      return;
    default: {
      // Opcodes that take no pointer, or ones this plug-in does not answer: a zeroed scratch buffer
      // stands in for whatever a host might pass.
      HostBuffer scratch(512);
      Dispatch(effect, opcode, index, value, input.U8() & 1 ? scratch.Get() : nullptr, opt);
      return;
    }
  }
}

void ProcessStep(AEffect* effect, FuzzInput& input) {
  const auto entry = static_cast<ProcessEntry>(input.Range(0, 2));
  const int frames = input.Range(1, 3000);
  ProcessChecked(effect, entry, frames, FuzzedSignal(input));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  AEffect* effect = CreateInstance();
  for (int step = 0; step < 64 && !input.Empty(); ++step) {
    switch (input.U8() % 4) {
      case 0:
      case 1:
        DispatchStep(effect, input);
        break;
      case 2:
        effect->setParameter(effect, input.Range(-2, effect->numParams + 1), FuzzedFloat(input));
        if (input.U8() & 1) effect->getParameter(effect, input.Range(-2, effect->numParams + 1));
        break;
      default:
        ProcessStep(effect, input);
        break;
    }
  }
  ProcessChecked(effect, ProcessEntry::Replacing, 256, {0.5f, -0.25f});
  CloseInstance(effect);
  return 0;
}
