# What both Windows toolchains share; the including file sets CMAKE_SYSTEM_PROCESSOR, QM_MINGW_TRIPLE and
# QM_MINGW_FLAGS first.
#
# The posix flavour of the compilers is used: its libstdc++ has std::thread and std::recursive_mutex
# (through winpthreads), which the win32 flavour of gcc 12 lacks. Everything is linked statically
# (-static: libgcc, libstdc++, winpthread and the third-party libraries), so the plug-in and the
# programs need only the DLLs Windows itself ships.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${QM_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QM_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QM_MINGW_TRIPLE}-windres)

# _USE_MATH_DEFINES: M_PI and friends, which g++ on glibc always declares (it defines _GNU_SOURCE) but
# mingw's math.h hides in strict C++17 mode.
set(CMAKE_C_FLAGS_INIT "${QM_MINGW_FLAGS} -D_USE_MATH_DEFINES")
set(CMAKE_CXX_FLAGS_INIT "${QM_MINGW_FLAGS} -D_USE_MATH_DEFINES")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# Look for libraries and headers only in the mingw tree and in the prefixes the preset names
# (the cross-built dependencies); programs (windres, awk, ...) come from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${QM_MINGW_TRIPLE} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Debian ships zlib for mingw both as a DLL import library and as a static archive; take the archive.
set(ZLIB_USE_STATIC_LIBS ON)

# Windows test programs run under Wine (the wine launcher starts 64-bit programs with wine64).
find_program(QM_WINE wine)
if(QM_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QM_WINE})
endif()
