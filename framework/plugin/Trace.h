// The framework reports its steps (origin, source line, format, arguments) to a trace hook. The shipped
// sink discards everything; a development build may route it anywhere by replacing TraceHook's body.
#pragma once

/// Receives one trace record. Discards it in this build; never allocates, never blocks.
void TraceHook(const char* origin, int line, const char* format, ...);

/// Human-readable name of a dispatcher opcode, used only in trace records (empty in this build).
const char* OpcodeName(int opcode);

#define QM_TRACE(origin, ...) TraceHook(origin, __LINE__, __VA_ARGS__)
