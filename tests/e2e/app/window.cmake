# The main window and the About box under Wine, and the start-up benchmark.
# Tests of the 96-dpi suites carry the label e2e; the 120-dpi suite also
# carries dpi120 and runs only after the screen density has been switched.
qv_add_e2e_test(window_e2e ${CMAKE_CURRENT_LIST_DIR}/window_test.cpp ${CMAKE_CURRENT_LIST_DIR}/accessible_test.cpp)
# oleacc: the fields' accessible names, asked for as a screen reader does.
target_link_libraries(window_e2e PRIVATE qv_e2e_app oleacc ole32 oleaut32)
# Plain standard controls in a process of their own, read beside the
# program's (accessible_test.cpp); built beside the suites, where they find it.
add_executable(plain_controls WIN32 ${CMAKE_CURRENT_LIST_DIR}/plain_controls.cpp)
target_compile_definitions(plain_controls PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN)
target_compile_options(plain_controls PRIVATE -Wall -Wextra -municode)
target_link_options(plain_controls PRIVATE -municode -static -static-libgcc -static-libstdc++)
target_link_libraries(plain_controls PRIVATE user32 shell32)
add_dependencies(window_e2e plain_controls)

qv_add_e2e_test(lists_hints_e2e ${CMAKE_CURRENT_LIST_DIR}/lists_hints_test.cpp)
# oleacc: a screen reader moves the focus.
target_link_libraries(lists_hints_e2e PRIVATE qv_e2e_app oleacc ole32 oleaut32)

qv_add_e2e_test(about_e2e ${CMAKE_CURRENT_LIST_DIR}/about_test.cpp)
target_link_libraries(about_e2e PRIVATE qv_e2e_app)

# The error box needs the test hooks (messages that raise an error inside a
# handler), so it runs the test build Quorvane-testhooks.exe, not the release.
qv_add_e2e_test(errorbox_testhooks_e2e ${CMAKE_CURRENT_LIST_DIR}/errorbox_test.cpp)
target_link_libraries(errorbox_testhooks_e2e PRIVATE qv_e2e_app_testhooks)

# The system's colours changed while the window is open: set from inside
# Quorvane through a test hook (see the file's comment), so the test build.
qv_add_e2e_test(colours_testhooks_e2e ${CMAKE_CURRENT_LIST_DIR}/colours_test.cpp)
target_link_libraries(colours_testhooks_e2e PRIVATE qv_e2e_app_testhooks)

qv_add_e2e_test(version_e2e ${CMAKE_CURRENT_LIST_DIR}/version_test.cpp)
target_link_libraries(version_e2e PRIVATE qv_e2e_app version)

# 120 dpi: built like the others; its tests carry the labels e2e and dpi120.
add_executable(window_dpi120_e2e ${CMAKE_CURRENT_LIST_DIR}/window_dpi120_test.cpp)
target_link_libraries(window_dpi120_e2e PRIVATE qv_e2e_app)
target_compile_options(window_dpi120_e2e PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
target_link_options(window_dpi120_e2e PRIVATE -static -static-libgcc -static-libstdc++)
gtest_discover_tests(window_dpi120_e2e
  DISCOVERY_MODE PRE_TEST
  DISCOVERY_TIMEOUT 60
  PROPERTIES LABELS dpi120 TIMEOUT 120 RUN_SERIAL TRUE)
# A list value does not survive the PROPERTIES of gtest_discover_tests (its
# semicolons split it into further property names), so both labels are set
# by a script ctest reads after the discovered tests.
set(QV_DPI120_LABELS_FILE ${CMAKE_CURRENT_BINARY_DIR}/window_dpi120_labels.cmake)
file(WRITE ${QV_DPI120_LABELS_FILE} [=[
if(window_dpi120_e2e_TESTS)
  set_tests_properties(${window_dpi120_e2e_TESTS} PROPERTIES LABELS "e2e;dpi120")
endif()
]=])
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${QV_DPI120_LABELS_FILE})

# Start-up benchmark (prints figures; see bench/startup_bench.cpp).
add_executable(startup_bench ${CMAKE_SOURCE_DIR}/bench/startup_bench.cpp)
target_link_libraries(startup_bench PRIVATE qv_e2e_app psapi)
target_compile_options(startup_bench PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
target_link_options(startup_bench PRIVATE -static -static-libgcc -static-libstdc++)
# Its exes and baselines: see the top-level CMakeLists.txt (release_exe).

# The accessible object's COM rules, checked in its own process: the ui layer
# itself built into the test exe (a screen reader elsewhere sees only a proxy).
qv_add_e2e_test(accessible_com_e2e ${CMAKE_CURRENT_LIST_DIR}/accessible_com_test.cpp
  ${CMAKE_SOURCE_DIR}/ui/application_win.cpp ${CMAKE_SOURCE_DIR}/ui/form_win.cpp
  ${CMAKE_SOURCE_DIR}/ui/accessible_win.cpp ${CMAKE_SOURCE_DIR}/ui/system_dll_win.cpp)
target_link_libraries(accessible_com_e2e PRIVATE qv_core oleacc ole32 oleaut32 uuid imm32)
target_compile_definitions(accessible_com_e2e PRIVATE WIN32_LEAN_AND_MEAN NOMINMAX)

# DLL planting: the release exe copied into a folder with a DLL of a system
# DLL's name beside it (planted_dll.dll, copied there as uxtheme.dll).
add_library(planted_dll SHARED ${CMAKE_CURRENT_LIST_DIR}/planted_dll.cpp)
set_target_properties(planted_dll PROPERTIES PREFIX "" OUTPUT_NAME planted_dll)
target_compile_definitions(planted_dll PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN)
target_link_options(planted_dll PRIVATE -static -static-libgcc -static-libstdc++)
qv_add_e2e_test(dll_search_e2e ${CMAKE_CURRENT_LIST_DIR}/dll_search_test.cpp)
target_link_libraries(dll_search_e2e PRIVATE qv_e2e_app oleacc ole32 oleaut32)
add_dependencies(dll_search_e2e planted_dll)
