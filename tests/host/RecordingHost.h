// A host callback that answers like a simple host and records every call a plug-in makes.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "framework/vst2/VstAbi.h"

struct HostCall {
  VstInt32 opcode;
  VstInt32 index;
  VstIntPtr value;
  float opt;
  std::vector<unsigned char> midi;  // status and data bytes of a forwarded MIDI event
  VstInt32 eventType = 0;
};

/// One recorder for the whole test process: the host callback has no user pointer of its own.
struct RecordingHost {
  std::vector<HostCall> calls;
  std::string productString = "RecordingHost";
  VstIntPtr vendorVersion = 10203;
  VstIntPtr processEventsAnswer = 1;
  VstTimeInfo timeInfo{};
  bool answerTime = true;

  void Reset() { *this = RecordingHost(); }
  /// The calls with the given opcode, in order.
  std::vector<HostCall> Calls(VstInt32 opcode) const {
    std::vector<HostCall> found;
    for (const HostCall& call : calls) {
      if (call.opcode == opcode) found.push_back(call);
    }
    return found;
  }
  /// Opcodes of all calls, in order.
  std::vector<VstInt32> Opcodes() const {
    std::vector<VstInt32> opcodes;
    for (const HostCall& call : calls) opcodes.push_back(call.opcode);
    return opcodes;
  }

  static RecordingHost& Instance() {
    static RecordingHost host;
    return host;
  }

  static VstIntPtr VSTCALLBACK Callback(AEffect* /*effect*/, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                        void* ptr, float opt) {
    RecordingHost& host = Instance();
    HostCall call{opcode, index, value, opt, {}, 0};
    if (opcode == audioMasterProcessEvents && ptr) {
      const VstEvents* events = static_cast<const VstEvents*>(ptr);
      if (events->numEvents > 0 && events->events[0]) {
        call.eventType = events->events[0]->type;
        if (call.eventType == kVstMidiType) {
          const auto* midi = reinterpret_cast<const VstMidiEvent*>(events->events[0]);
          for (int i = 0; i < 4; ++i) call.midi.push_back(static_cast<unsigned char>(midi->midiData[i]));
        }
      }
    }
    host.calls.push_back(call);
    switch (opcode) {
      case audioMasterVersion:
        return 2400;
      case audioMasterGetProductString:
        if (ptr) std::snprintf(static_cast<char*>(ptr), 64, "%s", host.productString.c_str());
        return ptr ? 1 : 0;
      case audioMasterGetVendorVersion:
        return host.vendorVersion;
      case audioMasterGetTime:
        return host.answerTime ? reinterpret_cast<VstIntPtr>(&host.timeInfo) : 0;
      case audioMasterProcessEvents:
        return host.processEventsAnswer;
      default:
        return 0;
    }
  }
};
