# The end-to-end suites of the real exe. Each suite file adds its test exes
# with qv_add_e2e_test and links qv_e2e_app.
include(${CMAKE_CURRENT_LIST_DIR}/commands.cmake OPTIONAL)
include(${CMAKE_CURRENT_LIST_DIR}/window.cmake OPTIONAL)
include(${CMAKE_CURRENT_LIST_DIR}/services.cmake OPTIONAL)
