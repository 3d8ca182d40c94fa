# 32-bit Windows, posix thread model (the i686 test build: GoogleTest needs
# it); see mingw-w64.cmake.
set(QV_MINGW_ARCH i686)
set(QV_MINGW_THREADS posix)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
# Wine's 64-bit loader starts a 32-bit exe too: it hands it to the 32-bit
# loader of wine32 (Wine's WoW64), so one loader serves both test builds.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
