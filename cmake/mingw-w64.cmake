# Cross-builds for 64-bit Windows with Debian's mingw-w64 (posix threads):
#   cmake --preset mingw && cmake --build --preset mingw && ctest --preset mingw
# Programs are linked statically (libstdc++, libgcc, winpthread), so they
# run under wine, or on Windows, without the compiler's DLLs beside them.
# Tests run under wine when it is installed.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(WEXEL_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${WEXEL_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${WEXEL_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${WEXEL_MINGW_PREFIX}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${WEXEL_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
find_program(WEXEL_WINE NAMES wine wine64)
if(WEXEL_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${WEXEL_WINE})
endif()
