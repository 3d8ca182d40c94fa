# Brings the release tree up to date: configures it with its preset the first
# time (so it is exactly the tree tools/release builds), then builds it.
#
#   cmake -DSOURCE_DIR=... -DBINARY_DIR=... -P build-release-exe.cmake
# The two release trees and their presets: build/win64-release (x86_64) and
# build/win32 (i686).
if(NOT EXISTS "${BINARY_DIR}/CMakeCache.txt")
  if(BINARY_DIR STREQUAL "${SOURCE_DIR}/build/win64-release")
    set(preset win64-release)
  elseif(BINARY_DIR STREQUAL "${SOURCE_DIR}/build/win32")
    set(preset win32)
  else()
    message(FATAL_ERROR "${BINARY_DIR} is not configured: configure it as the win64-release or win32 preset does")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} --preset ${preset}
                  WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE rc OUTPUT_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "configuring the ${preset} preset failed")
  endif()
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY_DIR} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "building the release exe in ${BINARY_DIR} failed")
endif()
