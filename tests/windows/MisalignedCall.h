// Calling a function the way a 32-bit Windows host may: with the stack misaligned. Used by the tests that
// check the plug-in's entries and window procedure survive hosts that only keep 4-byte stack alignment.
#pragma once

#include <cstdint>

// Calls a function with `count` 32-bit arguments so that ESP mod 16 equals `offset` at the call
// instruction (0 is the alignment GCC assumes; 4, 8 and 12 are what a 32-bit host may hand over). The
// stack pointer is restored from EBP afterwards, so callee-pops (stdcall) functions work too.
extern "C" uint32_t QmCallAtStackOffset(const void* function, const uint32_t* args, int count, int offset);
// The same routine for functions that return a float (in st(0)).
extern "C" float QmCallAtStackOffsetFloat(const void* function, const uint32_t* args, int count,
                                          int offset) __asm__("_QmCallAtStackOffset");
