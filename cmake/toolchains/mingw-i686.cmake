# 32-bit Windows (i686) with Debian's mingw-w64 cross compilers (shared set-up: mingw-common.cmake).
#
# 32-bit hosts guarantee only 4-byte stack alignment when they call into the plug-in; -mstackrealign
# realigns the stack in every function that needs 16 bytes (SSE spills), so no host entry can crash on
# a misaligned stack. -msse2 -mfpmath=sse keeps single-precision arithmetic in SSE registers, as on
# x86-64, so both builds compute the same samples.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(QM_MINGW_TRIPLE i686-w64-mingw32)
set(QM_MINGW_FLAGS "-msse2 -mfpmath=sse -mstackrealign")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
