# Cross-compiles the Qt-free core and the add-on module as 32-bit Windows binaries with Debian's
# mingw-w64 (posix threads, for std::mutex and thread_local). Use:
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(ORBIS_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${ORBIS_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ORBIS_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${ORBIS_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ORBIS_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Executables run under Wine; the runtime is linked in so a test needs no DLLs beside it.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
