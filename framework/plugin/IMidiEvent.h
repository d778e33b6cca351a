// A short MIDI message with its position in the current block.
#pragma once

#include <cstdint>

struct IMidiEvent {
  enum Kind {
    kNone = 0,
    kNoteOff = 8,
    kNoteOn = 9,
    kAftertouch = 10,
    kControlChange = 11,
    kProgramChange = 12,
    kChannelAftertouch = 13,
    kPitchWheel = 14,
  };

  int32_t offset = 0;  // sample offset within the block
  uint8_t status = 0;
  uint8_t data1 = 0;
  uint8_t data2 = 0;

  /// The message kind from the status's upper four bits; kNone below 0x80 and from 0xF0 up.
  int GetKind() const { return (status < 0x80 || status >= 0xF0) ? kNone : status >> 4; }
  /// "noteon", "controlchange", ...; "none" for kNone and "unknown" for any other number.
  static const char* KindName(int kind);
};
