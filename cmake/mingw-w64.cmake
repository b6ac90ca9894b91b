# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (POSIX threads variant, which
# GoogleTest needs for its thread support).
#   cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
# Everything is linked statically against the compiler's runtime (libgcc, libstdc++,
# winpthread), so the DLL and the test executables run under Wine without extra DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TAVENCAM_MINGW_PREFIX x86_64-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${TAVENCAM_MINGW_PREFIX}-gcc-posix ${TAVENCAM_MINGW_PREFIX}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${TAVENCAM_MINGW_PREFIX}-g++-posix ${TAVENCAM_MINGW_PREFIX}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${TAVENCAM_MINGW_PREFIX}-windres)
find_program(CMAKE_OBJDUMP NAMES ${TAVENCAM_MINGW_PREFIX}-objdump)

set(CMAKE_FIND_ROOT_PATH /usr/${TAVENCAM_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Windows programs run here through Wine (ctest uses this for the tests it runs).
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(TAVENCAM_WINE NAMES wine wine64)
  if(TAVENCAM_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${TAVENCAM_WINE})
  endif()
endif()
