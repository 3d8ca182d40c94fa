# 64-bit Windows, posix thread model (the test build: GoogleTest needs it);
# see mingw-w64.cmake.
set(QV_MINGW_ARCH x86_64)
set(QV_MINGW_THREADS posix)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
# Run cross-built test programs through Wine's 64-bit loader.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
