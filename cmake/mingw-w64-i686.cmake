# 32-bit Windows (the i686 release exe), win32 thread model; see mingw-w64.cmake.
set(QV_MINGW_ARCH i686)
set(QV_MINGW_THREADS win32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
