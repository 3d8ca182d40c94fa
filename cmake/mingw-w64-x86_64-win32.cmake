# 64-bit Windows (the main release exe), win32 thread model; see mingw-w64.cmake.
set(QV_MINGW_ARCH x86_64)
set(QV_MINGW_THREADS win32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
