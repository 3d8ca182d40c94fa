# 32-bit Windows, posix thread model (the i686 test build: GoogleTest needs
# it); see mingw-w64.cmake.
set(QV_MINGW_ARCH i686)
set(QV_MINGW_THREADS posix)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
# Run cross-built test programs through Wine's 32-bit loader (wine32:i386,
# under Wine's WoW64 in the same 64-bit prefix as the x86_64 ones).
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine)
