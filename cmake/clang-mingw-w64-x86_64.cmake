# 64-bit Windows (x86_64) with Debian's clang; see clang-mingw-w64.cmake.
set(QV_MINGW_ARCH x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/clang-mingw-w64.cmake)
