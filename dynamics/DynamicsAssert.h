#pragma once

// Precondition checks of the dynamics classes. A violated precondition is a programming error in a caller's
// constant set-up (a non-positive rate or time, a look-ahead beyond the delay lines): report the expression
// and the module that checked it, then stop. The checks stay active in release builds.

namespace simple_dynamics {

/// Writes "Assertion failed: <expression>, file <source>" to stderr and aborts.
[[noreturn]] void AssertionFailed(const char* expression, const char* source);

}  // namespace simple_dynamics

#define QM_DYNAMICS_ASSERT(expression, source) \
  ((expression) ? static_cast<void>(0) : ::simple_dynamics::AssertionFailed(#expression, source))
