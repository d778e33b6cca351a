// Assertions for programming errors in an effect's constant tables (channel strings, preset tables). They
// stop the program with the failed expression and the source that checked it, in every build type.
#pragma once

[[noreturn]] void FrameworkAssertFailed(const char* expression, const char* source, int line);

#define QM_CHECK(condition, expressionText, source) \
  ((condition) ? (void)0 : FrameworkAssertFailed(expressionText, source, __LINE__))
