/*
 * Gives a lower-case name for each IMidiEvent kind, and "unknown" for any number outside the
 * enumeration.
 */
#include "framework/plugin/IMidiEvent.h"

const char* IMidiEvent::KindName(int kind) {
  switch (kind) {
    case kNone:
      return "none";
    case kNoteOff:
      return "noteoff";
    case kNoteOn:
      return "noteon";
    case kAftertouch:
      return "aftertouch";
    case kControlChange:
      return "controlchange";
    case kProgramChange:
      return "programchange";
    case kChannelAftertouch:
      return "channelaftertouch";
    case kPitchWheel:
      return "pitchwheel";
    default:
      return "unknown";
  }
}
