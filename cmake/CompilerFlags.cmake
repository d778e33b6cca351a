# Warnings, floating-point rules and sanitizers shared by every target.
add_compile_options(-Wall -Wextra)

# Single precision must really be single precision and every target must compute the same samples:
# SSE2 arithmetic everywhere (also on i686, where the x87 unit would otherwise be used) and no fused
# multiply-add contraction.
add_compile_options(-ffp-contract=off)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "i[3-6]86" OR CMAKE_SIZEOF_VOID_P EQUAL 4)
  add_compile_options(-msse2 -mfpmath=sse)
endif()

if(QM_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # GCC takes any trailing array for an open-ended one unless told otherwise; the strict form also checks
  # those (reading past VstEvents' declared two pointers, for one).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-fsanitize=bounds-strict)
  endif()
endif()

# Fuzzing: every library carries the coverage instrumentation libFuzzer steers by (the fuzzers themselves
# link with -fsanitize=fuzzer), with the same sanitizers.
if(QM_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QM_FUZZ needs clang (the fuzz preset chooses it)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined -gline-tables-only
                      -fsanitize-coverage-ignorelist=${PROJECT_SOURCE_DIR}/fuzz/coverage-ignore.txt)
  add_link_options(-fsanitize=address,undefined)
endif()

if(QM_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
