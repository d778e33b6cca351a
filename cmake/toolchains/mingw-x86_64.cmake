# 64-bit Windows (x86-64) with Debian's mingw-w64 cross compilers (shared set-up: mingw-common.cmake).
# The x64 calling convention keeps the stack 16-byte aligned and SSE2 is the baseline, so no realignment
# or floating-point flags are needed.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(QM_MINGW_TRIPLE x86_64-w64-mingw32)
set(QM_MINGW_FLAGS "")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
