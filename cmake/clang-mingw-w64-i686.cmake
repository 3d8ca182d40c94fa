# 32-bit Windows (i686) with Debian's clang; see clang-mingw-w64.cmake.
set(QV_MINGW_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/clang-mingw-w64.cmake)
