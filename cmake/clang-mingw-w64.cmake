# Cross-build for Windows with Debian's clang and the mingw-w64 sysroot:
# mingw-w64's headers, CRT and import libraries, gcc's C++ library
# (libstdc++) and binutils' linker and resource compiler. Included by
# clang-mingw-w64-<arch>.cmake, which sets QV_MINGW_ARCH.
#
# Debian's clang does not find gcc's files by itself: gcc keeps them under
# /usr/lib/gcc/<triple>/<version>-<thread model>, and clang looks for
# /usr/lib/gcc/<triple>/<version>. So they are named here, found through
# the win32 thread model gcc (the model of the release exe).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${QV_MINGW_ARCH})
set(TOOLCHAIN_PREFIX ${QV_MINGW_ARCH}-w64-mingw32)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${TOOLCHAIN_PREFIX})
set(CMAKE_CXX_COMPILER_TARGET ${TOOLCHAIN_PREFIX})
set(CMAKE_RC_COMPILER ${TOOLCHAIN_PREFIX}-windres)

execute_process(COMMAND ${TOOLCHAIN_PREFIX}-gcc-win32 -print-libgcc-file-name
                OUTPUT_VARIABLE _qv_libgcc OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _qv_status)
if(NOT _qv_status EQUAL 0 OR NOT EXISTS "${_qv_libgcc}")
  message(FATAL_ERROR "clang for ${TOOLCHAIN_PREFIX} needs ${TOOLCHAIN_PREFIX}-gcc-win32 (g++-mingw-w64-${QV_MINGW_ARCH}-win32) for its C++ library")
endif()
get_filename_component(QV_MINGW_GCC_DIR "${_qv_libgcc}" DIRECTORY)
set(CMAKE_CXX_FLAGS_INIT "-nostdinc++ -isystem ${QV_MINGW_GCC_DIR}/include/c++ -isystem ${QV_MINGW_GCC_DIR}/include/c++/${TOOLCHAIN_PREFIX}")
# The link needs gcc's libraries and takes binutils' place with lld, which
# also reads gcc's objects without warnings about their sections. The
# compile-only flags above reach the link line too: say nothing of them there.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld -L${QV_MINGW_GCC_DIR} -Wno-unused-command-line-argument")

set(CMAKE_FIND_ROOT_PATH /usr/${TOOLCHAIN_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
