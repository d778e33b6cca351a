/*
 * Prints the failed check's expression and module to stderr, flushes, then aborts the process.
 */
#include "dynamics/DynamicsAssert.h"

#include <cstdio>
#include <cstdlib>

namespace simple_dynamics {

void AssertionFailed(const char* expression, const char* source) {
  std::fprintf(stderr, "Assertion failed: %s, file %s\n", expression, source);
  std::fflush(stderr);
  std::abort();
}

}  // namespace simple_dynamics
