/*
 * Reports a failed check on standard error, flushes it, then aborts the program.
 */
#include "framework/plugin/FrameworkAssert.h"

#include <cstdio>
#include <cstdlib>

void FrameworkAssertFailed(const char* expression, const char* source, int line) {
  std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", expression, source, line);
  std::fflush(stderr);
  std::abort();
}
