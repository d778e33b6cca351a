#include "framework/plugin/Trace.h"

void TraceHook(const char* /*origin*/, int /*line*/, const char* /*format*/, ...) {}

const char* OpcodeName(int /*opcode*/) {
  return "";
}
